// Saving a picture without ever leaving a half-written file under the target name.
#pragma once

#include "image/picture.h"

#include <string>

// Encodes `picture` as `type` into a temporary file beside `path`, flushes it to disk and renames
// it over `path`. On any failure the temporary file is removed, `path` is left as it was, and
// `error` receives a message (the picture's last error for an encoding failure). Returns success.
bool SavePictureAtomically(CPicture& picture, const std::string& path, uint32_t type,
                           std::string& error);

// The picture a processing dialog shows: the file named by the main window's current path.
#pragma once

#include "image/picture.h"

#include <QString>

#include <memory>

// Reads the file by the last three characters of its path, without regard to case: "bmp" as
// BMP, "jpg" as JPEG. Null for any other ending (a clip, for instance) or a file that does not
// decode.
std::unique_ptr<CPicture> ReadDialogPicture(const QString& path);

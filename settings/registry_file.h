// Loading and saving the settings store file (format: registry_store.h).
#pragma once

#include "settings/registry_store.h"

#include <QString>

struct LoadedRegistry {
    CRegistryStore store;
    // False when an unusable file is still in the way (it could not be moved aside), so that
    // saving would destroy it.
    bool writable = true;
};

// Largest store file accepted, bytes.
inline constexpr qint64 kMaxRegistryFileBytes = 16 * 1024 * 1024;

// A missing file gives an empty store; so does a symbolic link to a missing file, which the next
// save writes through (the link stays and its file is made). A file that cannot be read or parsed counts as empty
// and is moved aside ("<path>.corrupt-<timestamp>"), never overwritten.
LoadedRegistry LoadRegistryFile(const QString& path);

// Writes the store atomically. False when it could not be written; the old file then stays.
bool SaveRegistryFile(const QString& path, const LoadedRegistry& loaded);

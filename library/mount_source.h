// Where the volume watcher reads the mount table from: the system's (CGioMountSource) or a
// table a test sets.
#pragma once

#include "library/mount_entry.h"

#include <functional>
#include <vector>

class IMountSource {
public:
    virtual ~IMountSource() = default;

    // The mounted file systems, in mount order.
    virtual std::vector<MountEntry> Mounts() = 0;

    // onChange is called on the user-interface thread after the mount table may have changed
    // (several changes may arrive as one call). A second call replaces the first handler; an
    // empty function stops the calls.
    virtual void Watch(std::function<void()> onChange) = 0;
};

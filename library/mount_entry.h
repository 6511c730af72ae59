// One line of the mount table, as the volume watcher sees it.
#pragma once

#include <QString>

struct MountEntry {
    QString devicePath;  // "/dev/sdb1", "server:/export", "tmpfs", ...
    QString mountPath;   // the volume's root folder, unescaped ("/media/u/NO NAME")
    QString fsType;      // "vfat", "ext4", "nfs4", "tmpfs", ...
    bool readOnly = false;

    bool operator==(const MountEntry&) const = default;
};

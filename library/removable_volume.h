// Which mounted file systems count as a camera or a card: the stand-in for the removable drive
// type. The decision is a pure function of the mount entry and what sysfs tells about the
// block device behind it.
#pragma once

#include "library/mount_entry.h"

#include <QString>

// What sysfs tells about the block device behind a mount.
struct BlockDeviceFacts {
    bool known = false;      // sysfs lists the device under class/block
    QString name;            // kernel name of the device: "sdb1", "mmcblk0p1", "loop0", "sr0"
    bool removable = false;  // the "removable" flag of its disk is 1
    bool onUsb = false;      // its disk sits on a USB bus
};

// Reads the facts of the block device at devicePath ("/dev/sdb1"; symbolic links such as
// /dev/disk/by-label/... or /dev/mapper/... are resolved when they exist) from the sysfs tree
// at sysfsRoot ("/sys" on a running system). A device that is not under /dev or not listed in
// sysfs is not known.
BlockDeviceFacts ReadBlockDeviceFacts(const QString& sysfsRoot, const QString& devicePath);

// True when the mount is a removable volume: a known block device other than an optical
// drive (sr) whose disk has the removable flag or sits on USB, or that is mounted under
// /media or /run/media, where the desktop mounts removable media. A loop device counts only
// under /media or /run/media. Network, memory and other virtual file systems never count.
bool IsRemovableVolume(const MountEntry& mount, const BlockDeviceFacts& device);

// The camera's picture folder on the volume whose root is volumeRoot.
QString CameraFolder(const QString& volumeRoot);

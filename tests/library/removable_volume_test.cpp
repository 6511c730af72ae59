// Which mounts count as a camera card: the decision over a fake sysfs tree, one case per row.
#include "library/removable_volume.h"

#include "tests/support/fake_sysfs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The block devices of a desktop with a card reader, a USB disk, a USB DVD drive, built-in
// disks and loop devices.
const FakeDisk kDisks[] = {
    {"pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdx", "0",
     {"sdx1", nullptr}},
    {"pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/host7/target7:0:0/7:0:0:0/block/sdy", "1",
     {"sdy1", "sdy2"}},
    {"pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0",
     {"sda1", "sda2"}},
    {"platform/fw-card/host9/target9:0:0/9:0:0:0/block/sdz", "1", {}},
    {"pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "0", {"nvme0n1p1", nullptr}},
    {"pci0000:00/0000:00:14.5/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "0",
     {"mmcblk0p1", nullptr}},
    {"virtual/block/loop0", "0", {}},
    {"virtual/block/loop1", "0", {}},
    {"pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0", "1", {}},
    {"pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0/host8/target8:0:0/8:0:0:0/block/sr1", "1", {}},
    // A disk whose folder merely contains "usb" in a longer name is not on USB.
    {"pci0000:00/0000:00:17.0/ata3/usbfake/host2/target2:0:0/2:0:0:0/block/sdw", "0",
     {"sdw1", nullptr}},
};

struct Case {
    const char* device;
    const char* mountPath;
    const char* fsType;
    bool removable;
};

const Case kCases[] = {
    // Card readers and the camera on USB, wherever they are mounted.
    {"/dev/sdx1", "/mnt/card", "vfat", true},
    {"/dev/sdy1", "/srv/import", "exfat", true},
    {"/dev/sdy2", "/media/u/NO NAME", "vfat", true},
    // A removable disk off USB, mounted whole.
    {"/dev/sdz", "/mnt/fw", "vfat", true},
    // Fixed disks: only where the desktop mounts removable media.
    {"/dev/sda1", "/", "ext4", false},
    {"/dev/sda2", "/home", "ext4", false},
    {"/dev/sda2", "/media/u/DATA", "ntfs3", true},
    {"/dev/nvme0n1p1", "/boot/efi", "vfat", false},
    {"/dev/nvme0n1p1", "/run/media/u/EFI", "vfat", true},
    {"/dev/sdw1", "/mnt/backup", "ext4", false},
    // A built-in SD slot reports no removable flag; the desktop mounts it under /media.
    {"/dev/mmcblk0p1", "/media/u/CAMERA", "vfat", true},
    {"/dev/mmcblk0p1", "/mnt/sd", "vfat", false},
    // Loop devices only under /media or /run/media.
    {"/dev/loop0", "/media/u/IMAGE", "ext4", true},
    {"/dev/loop0", "/run/media/u/IMAGE", "vfat", true},
    {"/dev/loop1", "/snap/core/1", "squashfs", false},
    {"/dev/loop1", "/mnt/image", "vfat", false},
    // Optical drives never, even on USB or under /media.
    {"/dev/sr0", "/media/u/DVD", "iso9660", false},
    {"/dev/sr1", "/media/u/CD", "udf", false},
    // Network, memory and virtual file systems never.
    {"server:/export", "/media/u/share", "nfs4", false},
    {"//server/share", "/media/u/smb", "cifs", false},
    {"u@host:/", "/media/u/ssh", "fuse.sshfs", false},
    {"tmpfs", "/media/u/tmp", "tmpfs", false},
    {"tmpfs", "/run/user/1000", "tmpfs", false},
    {"proc", "/proc", "proc", false},
    {"sysfs", "/sys", "sysfs", false},
    {"overlay", "/media/u/merged", "overlay", false},
    // A block device sysfs does not know, and the /media folder itself.
    {"/dev/sdq1", "/media/u/GONE", "vfat", false},
    {"/dev/sda2", "/media", "ext4", false},
    {"/dev/sda2", "/mediadata", "ext4", false},
};

TEST(RemovableVolume, DecisionOverTheSysfsTree)
{
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    ASSERT_TRUE(MakeFakeSysfs(sysfs.path(), kDisks));
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.device) + " on " + c.mountPath + " (" + c.fsType + ")");
        const MountEntry mount{QString::fromUtf8(c.device), QString::fromUtf8(c.mountPath),
                               QString::fromUtf8(c.fsType), false};
        const BlockDeviceFacts facts = ReadBlockDeviceFacts(sysfs.path(), mount.devicePath);
        EXPECT_EQ(IsRemovableVolume(mount, facts), c.removable);
    }
}

TEST(RemovableVolume, FactsOfPartitionsAreTheirDisks)
{
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    ASSERT_TRUE(MakeFakeSysfs(sysfs.path(), kDisks));
    struct FactsCase {
        const char* device;
        bool known, removable, onUsb;
        const char* name;
    };
    const FactsCase cases[] = {
        {"/dev/sdx1", true, false, true, "sdx1"},  {"/dev/sdx", true, false, true, "sdx"},
        {"/dev/sdy2", true, true, true, "sdy2"},   {"/dev/sdz", true, true, false, "sdz"},
        {"/dev/sda2", true, false, false, "sda2"}, {"/dev/sr1", true, true, true, "sr1"},
        {"/dev/sdw1", true, false, false, "sdw1"}, {"/dev/sdq1", false, false, false, "sdq1"},
        {"tmpfs", false, false, false, ""},
    };
    for (const FactsCase& c : cases) {
        SCOPED_TRACE(c.device);
        const BlockDeviceFacts facts =
            ReadBlockDeviceFacts(sysfs.path(), QString::fromLatin1(c.device));
        EXPECT_EQ(facts.known, c.known);
        EXPECT_EQ(facts.removable, c.removable);
        EXPECT_EQ(facts.onUsb, c.onUsb);
        EXPECT_EQ(facts.name, QString::fromLatin1(c.name));
    }
}

TEST(RemovableVolume, CameraFolderIsBelowTheVolumeRoot)
{
    EXPECT_EQ(CameraFolder(QStringLiteral("/media/u/NO NAME")),
              QStringLiteral("/media/u/NO NAME/DCIM/100DSCIM"));
    EXPECT_EQ(CameraFolder(QStringLiteral("/media/u/CARD/")),
              QStringLiteral("/media/u/CARD/DCIM/100DSCIM"));
    EXPECT_EQ(CameraFolder(QStringLiteral("/")), QStringLiteral("/DCIM/100DSCIM"));
}

}  // namespace

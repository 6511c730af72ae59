/*
 * Decides whether a mount is a removable volume from its file system type, its mount folder and
 * sysfs facts about its block device, and builds the camera folder path on such a volume.
 * ReadBlockDeviceFacts reads only below the sysfs root it is given. IsRemovableVolume then
 * combines those facts with the mount entry without touching the disk.
 */
#include "library/removable_volume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// File systems that are never a card: network, memory and kernel file systems.
constexpr std::string_view kNeverRemovable[] = {
    "nfs",       "nfs4",       "cifs",      "smb3",      "smbfs",     "ncpfs",
    "afs",       "coda",       "9p",        "ceph",      "glusterfs", "lustre",
    "davfs",     "fuse.sshfs", "fuse.rclone", "fuse.gvfsd-fuse", "fuse.portal", "tmpfs",
    "ramfs",     "proc",       "sysfs",     "devtmpfs",  "devpts",    "securityfs",
    "cgroup",    "cgroup2",    "pstore",    "efivarfs",  "bpf",       "debugfs",
    "tracefs",   "configfs",   "fusectl",   "mqueue",    "hugetlbfs", "autofs",
    "binfmt_misc", "rpc_pipefs", "nsfs",    "overlay",   "aufs",      "selinuxfs",
    "nfsd",      "sockfs",
};

bool IsNeverRemovableType(const QString& fsType)
{
    // The match is exact and case-sensitive: "NFS" or "nfs4 " is not in the list.
    const QByteArray type = fsType.toLatin1();
    const std::string_view view(type.constData(), static_cast<size_t>(type.size()));
    return std::find(std::begin(kNeverRemovable), std::end(kNeverRemovable), view)
           != std::end(kNeverRemovable);
}

bool IsUnderDesktopMediaFolder(const QString& mountPath)
{
    for (const QLatin1String prefix : {QLatin1String("/media/"), QLatin1String("/run/media/")}) {
        // The prefix alone does not count: "/media/" itself is no volume, while "/media/u/CARD"
        // is.
        if (mountPath.startsWith(prefix) && mountPath.size() > prefix.size())
            return true;
    }
    return false;
}

bool ReadsOne(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 16 bytes are read. "1\n" counts; "0", an empty file or an unreadable file
    // does not.
    return file.read(16).trimmed() == "1";
}

// True when a folder of the device's sysfs path is a USB bus ("usb1", "usb2", ...).
bool IsOnUsbBus(const QString& sysfsPath)
{
    static const QRegularExpression usbBus(QStringLiteral("^usb[0-9]+$"));
    const QStringList parts = sysfsPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString& part) { return usbBus.match(part).hasMatch(); });
}

}  // namespace

BlockDeviceFacts ReadBlockDeviceFacts(const QString& sysfsRoot, const QString& devicePath)
{
    BlockDeviceFacts facts;
    if (!devicePath.startsWith(QLatin1String("/dev/")))
        return facts;
    // canonicalFilePath is empty when the link or the device does not exist, and the given text is
    // used instead.
    const QString resolved = QFileInfo(devicePath).canonicalFilePath();
    const QString path = resolved.isEmpty() ? devicePath : resolved;
    facts.name = QFileInfo(path).fileName();
    if (facts.name.isEmpty())
        return facts;
    const QString entry =
        QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + facts.name).canonicalFilePath();
    if (entry.isEmpty())
        return facts;
    facts.known = true;
    // A partition's folder lies inside its disk's folder.
    const QString disk = QFileInfo::exists(entry + QStringLiteral("/partition"))
                             ? QFileInfo(entry).absolutePath()
                             : entry;
    // Example: /dev/sdb1 resolves to an entry ending in .../block/sdb/sdb1, which holds a
    // partition file, so the flags come from .../block/sdb. A whole disk such as sdb is read from
    // its own entry.
    facts.removable = ReadsOne(disk + QStringLiteral("/removable"));
    facts.onUsb = IsOnUsbBus(disk);
    return facts;
}

bool IsRemovableVolume(const MountEntry& mount, const BlockDeviceFacts& device)
{
    if (IsNeverRemovableType(mount.fsType))
        return false;
    if (!mount.devicePath.startsWith(QLatin1String("/dev/")) || !device.known)
        return false;
    // Optical drives are excluded whatever their removable flag or bus.
    if (device.name.startsWith(QLatin1String("sr")))
        return false;
    const bool underMedia = IsUnderDesktopMediaFolder(mount.mountPath);
    // For loop devices the removable flag and the bus are ignored; only the desktop media folder
    // decides.
    if (device.name.startsWith(QLatin1String("loop")))
        return underMedia;
    return device.removable || device.onUsb || underMedia;
}

QString CameraFolder(const QString& volumeRoot)
{
    QString root = volumeRoot;
    // Trailing slashes are dropped and the root becomes empty. So "/media/u/CARD/" gives
    // "/media/u/CARD/DCIM/100DSCIM", and "/" gives "/DCIM/100DSCIM" rather than "//DCIM/100DSCIM".
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (root == QLatin1String("/"))
        root.clear();
    return root + QStringLiteral("/DCIM/100DSCIM");
}

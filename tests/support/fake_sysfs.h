// A sysfs tree made by a test in a folder of its own: the devices/ folders of block devices
// and the class/block/ links to them, as the kernel lays them out.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <array>
#include <span>

struct FakeDisk {
    const char* folder;     // the disk's folder below devices/, ending in its kernel name
    const char* removable;  // content of its "removable" file: "0" or "1"
    std::array<const char*, 2> partitions;  // kernel names; unused places are null
};

// Makes the tree of disks under root; false when a file or link cannot be made.
inline bool MakeFakeSysfs(const QString& root, std::span<const FakeDisk> disks)
{
    QDir dir(root);
    if (!dir.mkpath(QStringLiteral("class/block")))
        return false;
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    const auto link = [&](const QString& name, const QString& folder) {
        return QFile::link(QStringLiteral("../../devices/") + folder,
                           root + QStringLiteral("/class/block/") + name);
    };
    for (const FakeDisk& disk : disks) {
        const QString folder = QString::fromLatin1(disk.folder);
        const QString devices = root + QStringLiteral("/devices/");
        if (!dir.mkpath(QStringLiteral("devices/") + folder)
            || !write(devices + folder + QStringLiteral("/removable"),
                      QByteArray(disk.removable) + '\n')
            || !link(QFileInfo(folder).fileName(), folder))
            return false;
        int number = 0;
        for (const char* partition : disk.partitions) {
            if (partition == nullptr)
                continue;
            const QString partFolder = folder + QLatin1Char('/') + QLatin1String(partition);
            if (!dir.mkpath(QStringLiteral("devices/") + partFolder)
                || !write(devices + partFolder + QStringLiteral("/partition"),
                          QByteArray::number(++number) + '\n')
                || !link(QLatin1String(partition), partFolder))
                return false;
        }
    }
    return true;
}

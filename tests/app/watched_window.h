// The main window of the tests whose volume watcher reads a mount table and a sysfs tree made
// by the test (tests/support/fake_mount_source.h, fake_sysfs.h), for card imports.
#pragma once

#include "tests/app/test_window.h"

#include "library/volume_watcher.h"
#include "tests/support/fake_mount_source.h"

#include <QString>

#include <memory>
#include <utility>

class WatchedDlg : public TestDlg {
public:
    WatchedDlg(std::shared_ptr<FakeMountSource::State> table, QString sysfs)
        : m_table(std::move(table)), m_sysfs(std::move(sysfs))
    {
    }

protected:
    std::unique_ptr<CVolumeWatcher> NewVolumeWatcher() override
    {
        return std::make_unique<CVolumeWatcher>(std::make_unique<FakeMountSource>(m_table),
                                                CVolumeWatcher::SysfsClassifier(m_sysfs));
    }

private:
    std::shared_ptr<FakeMountSource::State> m_table;
    QString m_sysfs;
};

// A vfat volume of device mounted at path.
inline MountEntry Mount(const char* device, const QString& path)
{
    return {QString::fromLatin1(device), path, QStringLiteral("vfat"), false};
}

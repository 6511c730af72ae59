/*
 * Follows the mount table through an IMountSource. The constructor takes the first snapshot and
 * registers Refresh as the source's change callback. Each Refresh compares the new snapshot with
 * the old one: it emits volumeRemoved for each vanished entry and volumeArrived for each new entry
 * that the classifier accepts. The destructor replaces the callback with an empty one.
 */
#include "library/volume_watcher.h"

#include "library/mount_source.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

bool Contains(const std::vector<MountEntry>& mounts, const MountEntry& entry)
{
    // The read-only flag may change on a remount; the same device on the same folder is
    // the same volume.
    return std::any_of(mounts.begin(), mounts.end(), [&](const MountEntry& m) {
        return m.mountPath == entry.mountPath && m.devicePath == entry.devicePath
               && m.fsType == entry.fsType;
    });
}

}  // namespace

CVolumeWatcher::CVolumeWatcher(std::unique_ptr<IMountSource> source, Classifier classifier,
                               QObject* parent)
    : QObject(parent),
      m_source(std::move(source)),
      m_classifier(classifier ? std::move(classifier) : SysfsClassifier(QStringLiteral("/sys")))
{
    if (m_source == nullptr)
        return;
    m_snapshot = m_source->Mounts();
    m_source->Watch([this] { Refresh(); });
}

CVolumeWatcher::~CVolumeWatcher()
{
    if (m_source != nullptr)
        m_source->Watch({});
}

void CVolumeWatcher::Refresh()
{
    if (m_source == nullptr)
        return;
    std::vector<MountEntry> current = m_source->Mounts();
    // The new snapshot is stored before any signal, so a Refresh run from a receiver compares
    // against the latest table.
    const std::vector<MountEntry> previous = std::exchange(m_snapshot, current);
    // Receivers may run an event loop or delete the watcher: only locals are used below.
    std::vector<QString> removed;
    for (const MountEntry& entry : previous) {
        if (!Contains(current, entry))
            removed.push_back(entry.mountPath);
    }
    std::vector<QString> arrived;
    for (const MountEntry& entry : current) {
        // Only arrivals are classified; every vanished mount is reported as removed.
        if (!Contains(previous, entry) && m_classifier(entry))
            arrived.push_back(entry.mountPath);
    }
    // The guard turns null once a receiver deletes the watcher; it is checked before each emit.
    QPointer guard(this);
    // Removals come before arrivals: a device moved from one folder to another gives volumeRemoved
    // for the old path, then volumeArrived for the new one.
    for (const QString& path : removed) {
        if (guard.isNull())
            return;
        emit volumeRemoved(path);
    }
    for (const QString& path : arrived) {
        if (guard.isNull())
            return;
        emit volumeArrived(path);
    }
}

CVolumeWatcher::Classifier CVolumeWatcher::SysfsClassifier(const QString& sysfsRoot)
{
    return [sysfsRoot](const MountEntry& entry) {
        return IsRemovableVolume(entry, ReadBlockDeviceFacts(sysfsRoot, entry.devicePath));
    };
}

// The stand-in for the device-change broadcast: reports each newly mounted removable volume
// and each file system that is no longer mounted, by comparing two snapshots of the mount
// table taken before and after every change.
#pragma once

#include "library/mount_entry.h"
#include "library/removable_volume.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IMountSource;

class CVolumeWatcher : public QObject {
    Q_OBJECT
public:
    // Decides whether a newly mounted file system is a removable volume.
    using Classifier = std::function<bool(const MountEntry&)>;

    // Watches source from now on; what is mounted already is not reported. The classifier
    // defaults to IsRemovableVolume with the facts read from /sys.
    explicit CVolumeWatcher(std::unique_ptr<IMountSource> source, Classifier classifier = {},
                            QObject* parent = nullptr);
    ~CVolumeWatcher() override;

    // Takes a new snapshot and reports the differences to the previous one. Called by the
    // source's change notice; callable directly.
    void Refresh();

    // The default classifier: IsRemovableVolume over ReadBlockDeviceFacts(sysfsRoot, ...).
    static Classifier SysfsClassifier(const QString& sysfsRoot);

signals:
    // A removable volume was mounted at mountPath, its root. Several volumes of one change
    // are reported one after the other in mount order.
    void volumeArrived(const QString& mountPath);
    // A file system (of any kind) mounted at mountPath is gone.
    void volumeRemoved(const QString& mountPath);

private:
    std::unique_ptr<IMountSource> m_source;
    Classifier m_classifier;
    std::vector<MountEntry> m_snapshot;
};

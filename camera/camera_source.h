// The one small interface through which the live view reads its devices and builds their
// pipelines: the system's device monitor in the program, videotestsrc devices in tests.
#pragma once

#include "camera/camera_device.h"

#include <QObject>
#include <QString>

#include <vector>

typedef struct _GstElement GstElement;

class CCameraSource : public QObject {
    Q_OBJECT
public:
    explicit CCameraSource(QObject* parent = nullptr) : QObject(parent) {}
    ~CCameraSource() override = default;

    // Begins watching for devices; false when it cannot (nothing is watched then).
    virtual bool Start() = 0;
    // Stops watching; idempotent.
    virtual void Stop() = 0;
    // The devices present now.
    virtual std::vector<CameraDevice> Devices() const = 0;
    // A new (floating) source element for the device, nullptr when the device is gone. The
    // caller owns it (usually by adding it to a pipeline).
    virtual GstElement* MakeElement(const QString& deviceId) const = 0;

signals:
    // Emitted on the user-interface thread while watching.
    void DeviceAdded(const CameraDevice& device);
    void DeviceRemoved(const QString& deviceId);
};

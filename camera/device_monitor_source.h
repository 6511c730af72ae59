// CDeviceMonitorSource: the system's video capture devices through GStreamer's device monitor
// (class "Video/Source"). Its added and removed messages are delivered on the user-interface
// thread as DeviceAdded and DeviceRemoved. A device's id is its device node where it has one
// ("/dev/video0"), otherwise its name.
#pragma once

#include "camera/camera_source.h"

#include <memory>

typedef struct _GstDevice GstDevice;

class CDeviceMonitorSource : public CCameraSource {
    Q_OBJECT
public:
    explicit CDeviceMonitorSource(QObject* parent = nullptr);
    ~CDeviceMonitorSource() override;   // runs Stop

    bool Start() override;
    void Stop() override;
    std::vector<CameraDevice> Devices() const override;
    GstElement* MakeElement(const QString& deviceId) const override;

    // The monitor and the devices it listed (device_monitor_source.cpp).
    struct Monitor;

private:
    // User-interface thread; each takes over one reference of the device. Add announces the
    // device when `announce`.
    void Add(GstDevice* device, bool announce);
    void Remove(GstDevice* device);

    std::unique_ptr<Monitor> m_monitor;
};

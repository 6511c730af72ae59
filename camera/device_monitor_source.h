// CDeviceMonitorSource: the system's video capture devices through GStreamer's device monitor
// (class "Video/Source"); its added and removed messages are delivered on the user-interface
// thread as DeviceAdded and DeviceRemoved.
#pragma once

#include "camera/camera_source.h"

#include <memory>

class CDeviceMonitorSource : public CCameraSource {
    Q_OBJECT
public:
    explicit CDeviceMonitorSource(QObject* parent = nullptr);
    ~CDeviceMonitorSource() override;   // runs Stop

    bool Start() override;
    void Stop() override;
    std::vector<CameraDevice> Devices() const override;
    GstElement* MakeElement(const QString& deviceId) const override;

    struct Monitor;

private:
    void OnAdded(void* device);     // a GstDevice reference, taken over
    void OnRemoved(void* device);   // a GstDevice reference, taken over

    std::unique_ptr<Monitor> m_monitor;
};

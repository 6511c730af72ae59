// CLiveCamera: one device's live pipeline, source ! capsfilter(mode) ! [jpegdec !] videoconvert
// ! appsink (BGR, dropping old frames), with the newest frame kept for the user-interface
// thread.
//
// Reason keys (LookUpText key names) it reports:
//   "CameraBusy"    the device is in use by another program
//   "CameraNoSize"  the device offers the mode in no form the program can convert
//   "CameraRemoved" the device is gone (unplugged)
//   "CameraFailed"  any other failure of the device or its pipeline
// Every member is called on the user-interface thread.
#pragma once

#include "camera/camera_device.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class CCameraSource;
class QTimer;

class CLiveCamera : public QObject {
    Q_OBJECT
public:
    // The source must outlive the camera.
    explicit CLiveCamera(CCameraSource& source, QObject* parent = nullptr);
    ~CLiveCamera() override;   // runs Stop

    // Stops what runs, then opens the device at the mode and waits (at most 10 s) until the
    // first frame arrives or the pipeline fails. On failure *reasonKey (when given) names the
    // reason and nothing is left running.
    bool Start(const CameraDevice& device, const CameraMode& mode, QString* reasonKey);
    // Stops the pipeline and frees the device; idempotent. A Lost not yet emitted is dropped.
    void Stop();
    bool IsRunning() const;

    // A copy of the newest frame, QImage::Format_BGR888; null before the first frame of the
    // last Start. The last frame stays after the pipeline stops.
    QImage LatestFrame() const;
    // Frames that reached the camera since the last Start.
    quint64 FramesReceived() const;
    // The device and mode of the last successful Start (kept after Stop).
    CameraDevice Device() const;
    CameraMode Mode() const;

signals:
    // A new frame is waiting: queued to the user-interface thread, at most one pending.
    void FrameReady();
    // The device was removed ("CameraRemoved") or the pipeline failed ("CameraFailed",
    // "CameraBusy", "CameraNoSize") while running. The pipeline is already stopped.
    void Lost(const QString& reasonKey);

public:
    // The pipeline and what its threads share with the user-interface thread.
    struct Run;

private:
    void DeliverFrame(quint64 generation);
    void HandleFailure(quint64 generation);
    void HandleDeviceRemoved(const QString& deviceId);
    void TearDown();

    CCameraSource& m_source;
    std::unique_ptr<Run> m_run;
    CameraDevice m_device;
    CameraMode m_mode;
    quint64 m_generation = 0;
    // After a pipeline failure while the device is still listed: waits briefly for its removal
    // to be announced, so an unplugged camera is reported as removed.
    QTimer* m_lostTimer = nullptr;
    QImage m_lastFrame;
    quint64 m_lastFrames = 0;
};

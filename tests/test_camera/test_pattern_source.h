// CTestPatternSource: cameras made of GStreamer's videotestsrc (is-live=true), for tests, the
// bench and window tests on machines without a camera. Devices are plugged and unplugged by
// AddDevice and RemoveDevice; while watching, each announces itself as a real one would.
#pragma once

#include "camera/camera_source.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// How a test device behaves when its pipeline starts.
enum class TestDeviceKind {
    Working,            // streams the pattern
    Busy,               // fails to start as a device in use by another program does
    NoConvertibleSize,  // streams only Bayer frames; offers no mode (modes stay empty)
    Jpeg,               // streams the pattern as Motion-JPEG frames, as webcams do at large sizes
};

class CTestPatternSource : public CCameraSource {
    Q_OBJECT
public:
    explicit CTestPatternSource(QObject* parent = nullptr);
    ~CTestPatternSource() override;

    // Adds a device and returns its id ("test:1", "test:2", ...). `pattern` is a videotestsrc
    // pattern nick ("smpte", "white", "red", "solid-color", ...); `foregroundColor` (0xAARRGGBB)
    // is used by "solid-color". Emits DeviceAdded while watching.
    QString AddDevice(const QString& name, const std::vector<CameraMode>& modes,
                      const QString& pattern = QStringLiteral("smpte"),
                      TestDeviceKind kind = TestDeviceKind::Working,
                      quint32 foregroundColor = 0xffffffffu);
    // Unplugs a device: its running sources fail as an unplugged camera's source does (a read
    // error on the pipeline's bus), then DeviceRemoved follows (queued) while watching. False
    // for an unknown id.
    bool RemoveDevice(const QString& id);
    // The device's running sources fail with a read error while it stays plugged in (a camera
    // that stops delivering). False for an unknown id.
    bool BreakDevice(const QString& id);
    // Frames every element made for the device has produced so far.
    quint64 FramesProduced(const QString& id) const;
    // Elements made for the device that still exist (0 once every pipeline let it go).
    int ElementsAlive(const QString& id) const;

    bool Start() override;
    void Stop() override;
    std::vector<CameraDevice> Devices() const override;
    GstElement* MakeElement(const QString& deviceId) const override;

    // A device and the elements made for it (test_pattern_source.cpp).
    struct Device;

private:
    std::vector<std::shared_ptr<Device>> m_devices;
    int m_nextId = 1;
    bool m_watching = false;
};

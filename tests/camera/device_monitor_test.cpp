// The system's device monitor on this machine: it starts and lists without error, and where a
// video device node exists, its camera streams through CLiveCamera.
#include "camera/camera_mode.h"
#include "camera/device_monitor_source.h"
#include "camera/live_camera.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

class DeviceMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void startsAndLists();
    void opensARealCamera();
};

void DeviceMonitorTest::startsAndLists()
{
    CDeviceMonitorSource source;
    QVERIFY(source.Start());
    QVERIFY(source.Start());   // a second Start keeps watching
    const std::vector<CameraDevice> devices = source.Devices();
    qInfo("%d video capture device(s) listed", int(devices.size()));
    for (const CameraDevice& device : devices) {
        QVERIFY(!device.id.isEmpty());
        QVERIFY(!device.name.isEmpty());
        for (const CameraMode& mode : device.modes)
            QVERIFY(mode.width > 0 && mode.height > 0);
    }
    QVERIFY(source.MakeElement(QStringLiteral("/dev/no-such-camera")) == nullptr);
    source.Stop();
    QVERIFY(source.Devices().empty());
    source.Stop();   // idempotent
    QVERIFY(source.Start());
    QCOMPARE(source.Devices().size(), devices.size());
}

void DeviceMonitorTest::opensARealCamera()
{
    if (QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        QSKIP("no /dev/video device on this machine");
    CDeviceMonitorSource source;
    QVERIFY(source.Start());
    const std::vector<CameraDevice> devices = source.Devices();
    auto usable = std::find_if(devices.begin(), devices.end(),
                               [](const CameraDevice& d) { return !d.modes.empty(); });
    if (usable == devices.end())
        QSKIP("the video devices here offer no size the program can convert");
    const CameraMode mode = BestMode(usable->modes).value();
    CLiveCamera camera(source);
    QSignalSpy ready(&camera, &CLiveCamera::FrameReady);
    QString reason;
    if (!camera.Start(*usable, mode, &reason) && reason == QStringLiteral("CameraBusy"))
        QSKIP("the camera is in use by another program");
    QVERIFY2(camera.IsRunning(), qPrintable(reason));
    QVERIFY(ready.wait(10000));
    QCOMPARE(camera.LatestFrame().size(), QSize(mode.width, mode.height));
    camera.Stop();
    QVERIFY(!camera.IsRunning());
}

QTEST_GUILESS_MAIN(DeviceMonitorTest)
#include "device_monitor_test.moc"

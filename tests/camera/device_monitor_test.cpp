// The system's device monitor on this machine: it starts and lists without error, and where a
// video device node exists, its camera streams through CLiveCamera.
#include "camera/camera_mode.h"
#include "camera/device_monitor_source.h"
#include "camera/live_camera.h"
#include "tests/camera/test_device_provider.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Qt Test runs each private slot as one test function, in declaration order.
class DeviceMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void startsAndLists();
    void plugAndUnplugThroughTheMonitor();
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
    // An id that no device has gives no element.
    QVERIFY(source.MakeElement(QStringLiteral("/dev/no-such-camera")) == nullptr);
    source.Stop();
    // Stop empties the device list, and a Start after it lists the same count again.
    QVERIFY(source.Devices().empty());
    source.Stop();   // idempotent
    QVERIFY(source.Start());
    QCOMPARE(source.Devices().size(), devices.size());
}

void DeviceMonitorTest::plugAndUnplugThroughTheMonitor()
{
    // Devices added to this provider reach CDeviceMonitorSource, as the signals below show.
    GstDeviceProvider* provider = TestDeviceProvider();
    QVERIFY(provider != nullptr);
    CDeviceMonitorSource source;
    QVERIFY(source.Start());
    // The machine's own cameras may already be listed, so counts are taken relative to this one.
    const size_t before = source.Devices().size();
    QSignalSpy added(&source, &CCameraSource::DeviceAdded);
    QSignalSpy removed(&source, &CCameraSource::DeviceRemoved);

    GstDevice* device = MakeTestDevice("Test Microscope", "/dev/lensora-test0");
    // Turns the new device's floating reference into the test's own, which gst_object_unref
    // releases at the end.
    gst_object_ref_sink(device);
    gst_device_provider_device_add(provider, device);
    // DeviceAdded comes asynchronously; wait runs the event loop for up to 5 seconds.
    QVERIFY(added.wait(5000));
    QCOMPARE(added.count(), 1);
    // The first argument of the first emission, which is the added device.
    const CameraDevice camera = added.front().front().value<CameraDevice>();
    QCOMPARE(camera.id, QStringLiteral("/dev/lensora-test0"));
    QCOMPARE(camera.name, QStringLiteral("Test Microscope"));
    QCOMPARE(camera.modes, (std::vector<CameraMode>{{640, 480, 30, 1}, {320, 240, 30, 1}}));
    QCOMPARE(source.Devices().size(), before + 1);

    // Its pipeline streams, and unplugging stops it.
    CLiveCamera live(source);
    QSignalSpy ready(&live, &CLiveCamera::FrameReady);
    QSignalSpy lost(&live, &CLiveCamera::Lost);
    QString reason;
    QVERIFY2(live.Start(camera, {320, 240, 30, 1}, &reason), qPrintable(reason));
    QVERIFY(ready.wait(5000));
    const QImage frame = live.LatestFrame();
    QCOMPARE(frame.size(), QSize(320, 240));
    // The test device's picture must be white at the centre, with 5 of slack per channel.
    const QColor centre = frame.pixelColor(160, 120);
    QVERIFY2(centre.red() >= 250 && centre.green() >= 250 && centre.blue() >= 250,
             qPrintable(centre.name()));

    // Removing the device from the provider must stop the live camera with Lost(CameraRemoved) and
    // drop the device from the source.
    gst_device_provider_device_remove(provider, device);
    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.front().front().toString(), QStringLiteral("CameraRemoved"));
    QVERIFY(!live.IsRunning());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.front().front().toString(), camera.id);
    QCOMPARE(source.Devices().size(), before);
    // The id of a removed device no longer makes an element.
    QVERIFY(source.MakeElement(camera.id) == nullptr);
    gst_object_unref(device);
}

void DeviceMonitorTest::opensARealCamera()
{
    // QDir::System is needed to list device nodes, which are not regular files.
    if (QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        QSKIP("no /dev/video device on this machine");
    CDeviceMonitorSource source;
    QVERIFY(source.Start());
    const std::vector<CameraDevice> devices = source.Devices();
    auto usable = std::find_if(devices.begin(), devices.end(),
                               [](const CameraDevice& d) { return !d.modes.empty(); });
    if (usable == devices.end())
        QSKIP("the video devices here offer no size the program can convert");
    // value() has a mode here because the mode list of usable is not empty.
    const CameraMode mode = BestMode(usable->modes).value();
    CLiveCamera camera(source);
    QSignalSpy ready(&camera, &CLiveCamera::FrameReady);
    QString reason;
    // A camera held by another program skips the test instead of failing it.
    if (!camera.Start(*usable, mode, &reason) && reason == QStringLiteral("CameraBusy"))
        QSKIP("the camera is in use by another program");
    QVERIFY2(camera.IsRunning(), qPrintable(reason));
    QVERIFY(ready.wait(10000));
    // The frame size must match the mode that was asked for.
    QCOMPARE(camera.LatestFrame().size(), QSize(mode.width, mode.height));
    camera.Stop();
    QVERIFY(!camera.IsRunning());
}

// Runs the slots without a GUI application; the moc include supplies the Q_OBJECT code for a class
// defined in this .cpp.
QTEST_GUILESS_MAIN(DeviceMonitorTest)
#include "device_monitor_test.moc"

// CLiveCamera on real GStreamer pipelines fed by videotestsrc devices: the frames' pixels,
// stopping and starting again, unplugging, busy devices and devices without a usable size.
#include "camera/camera_mode.h"
#include "camera/live_camera.h"
#include "tests/test_camera/test_pattern_source.h"

#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace {

// Both run at 30 fps, so BestMode picks kLarge when a device offers both.
const CameraMode kSmall{320, 240, 30, 1};
const CameraMode kLarge{640, 480, 30, 1};

// Channels of a BGR888 pixel as red, green, blue.
QColor PixelAt(const QImage& frame, int x, int y)
{
    // Three bytes per pixel, stored blue, green, red; constScanLine allows for padding at each
    // row's end.
    const uchar* p = frame.constScanLine(y) + 3 * x;
    return QColor(p[2], p[1], p[0]);
}

bool Near(const QColor& a, const QColor& b, int tolerance)
{
    // Per-channel tolerance, because colour conversion and JPEG shift values slightly.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString Describe(const QColor& c)
{
    // Formats a colour for failure messages.
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

// Each slot that has a _data companion runs once for every row that the companion adds.
class LiveCameraTest : public QObject {
    Q_OBJECT
private slots:
    void framesShowThePattern_data();
    void framesShowThePattern();
    void stopFreesTheDeviceAndStartWorksAgain();
    void unpluggingStopsWithCameraRemoved();
    void aFailureWhileRunningStopsWithCameraFailed();
    void startFailuresNameTheirReason_data();
    void startFailuresNameTheirReason();
};

// Columns are the pattern name; a foreground read as 0xAARRGGBB (0xff808000 gives 128, 128, 0)
// that sets the colour in the solid-color rows; and the device kind as an int. The last two are
// the colour expected at every sampled pixel and the allowed difference, which is 10 in the
// Motion-JPEG row for compression loss.
void LiveCameraTest::framesShowThePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<quint32>("foreground");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("tolerance");
    // Kinds travel through the table as int and are cast back in the test.
    const int raw = int(TestDeviceKind::Working);
    const int jpeg = int(TestDeviceKind::Jpeg);
    QTest::newRow("white") << "white" << 0xffffffffu << raw << QColor(255, 255, 255) << 3;
    QTest::newRow("red") << "red" << 0xffffffffu << raw << QColor(255, 0, 0) << 6;
    QTest::newRow("solid blue") << "solid-color" << 0xff0000ffu << raw << QColor(0, 0, 255) << 6;
    QTest::newRow("solid olive") << "solid-color" << 0xff808000u << raw << QColor(128, 128, 0) << 6;
    QTest::newRow("red, Motion-JPEG") << "red" << 0xffffffffu << jpeg << QColor(255, 0, 0) << 10;
}

void LiveCameraTest::framesShowThePattern()
{
    QFETCH(QString, pattern);
    QFETCH(quint32, foreground);
    QFETCH(int, kind);
    QFETCH(QColor, colour);
    QFETCH(int, tolerance);

    CTestPatternSource source;
    QVERIFY(source.Start());
    // The device offers both sizes, so the mode choice can be checked.
    source.AddDevice("Microscope", {kSmall, kLarge}, pattern, TestDeviceKind(kind), foreground);
    const CameraDevice device = source.Devices().front();
    const CameraMode mode = BestMode(device.modes).value();
    QCOMPARE(mode, kLarge);

    CLiveCamera camera(source);
    QSignalSpy ready(&camera, &CLiveCamera::FrameReady);
    QString reason;
    QVERIFY2(camera.Start(device, mode, &reason), qPrintable(reason));
    QVERIFY(camera.IsRunning());
    // Device and Mode report what Start was given.
    QCOMPARE(camera.Device(), device);
    QCOMPARE(camera.Mode(), kLarge);
    QVERIFY(ready.wait(5000));

    const QImage frame = camera.LatestFrame();
    // Frames arrive as BGR888 at the mode's size, for raw and JPEG devices alike.
    QCOMPARE(frame.format(), QImage::Format_BGR888);
    QCOMPARE(frame.size(), QSize(640, 480));
    QVERIFY(camera.FramesReceived() >= 1);
    // The four corners and the centre, so a partly filled or shifted frame fails.
    for (const QPoint& at : {QPoint(0, 0), QPoint(639, 0), QPoint(320, 240), QPoint(0, 479),
                             QPoint(639, 479)}) {
        const QColor seen = PixelAt(frame, at.x(), at.y());
        QVERIFY2(Near(seen, colour, tolerance),
                 qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                .arg(at.x()).arg(at.y()).arg(Describe(seen), Describe(colour))));
    }
    // Frames keep coming.
    const quint64 before = camera.FramesReceived();
    // A second FrameReady and a growing count show that streaming goes on past the first frame;
    // QTRY_VERIFY polls until the condition holds or times out.
    QVERIFY(ready.wait(5000));
    QTRY_VERIFY(camera.FramesReceived() > before);
    camera.Stop();
    QVERIFY(!camera.IsRunning());
}

void LiveCameraTest::stopFreesTheDeviceAndStartWorksAgain()
{
    CTestPatternSource source;
    QVERIFY(source.Start());
    const QString id = source.AddDevice("Microscope", {kSmall}, "white");
    const CameraDevice device = source.Devices().front();
    CLiveCamera camera(source);
    QSignalSpy ready(&camera, &CLiveCamera::FrameReady);
    QString reason;
    QVERIFY2(camera.Start(device, kSmall, &reason), qPrintable(reason));
    QVERIFY(ready.wait(5000));
    // One element is alive for the running pipeline.
    QCOMPARE(source.ElementsAlive(id), 1);

    camera.Stop();
    QVERIFY(!camera.IsRunning());
    // Stop tears down the pipeline, releasing its element.
    QCOMPARE(source.ElementsAlive(id), 0);
    const quint64 produced = source.FramesProduced(id);
    QVERIFY(produced >= 1);
    camera.Stop();   // idempotent
    // The last frame stays for a capture after stopping.
    QCOMPARE(camera.LatestFrame().size(), QSize(320, 240));

    // Cleared so that the wait below sees only frames from the new start.
    ready.clear();
    QVERIFY2(camera.Start(device, kSmall, &reason), qPrintable(reason));
    QVERIFY(ready.wait(5000));
    // The device produced more frames after the restart.
    QVERIFY(source.FramesProduced(id) > produced);
    QCOMPARE(camera.LatestFrame().size(), QSize(320, 240));

    // The destructor stops a running pipeline too.
    {
        CLiveCamera second(source);
        QVERIFY2(second.Start(device, kSmall, &reason), qPrintable(reason));
        // Two cameras can run the same test device at once, each with its own element.
        QCOMPARE(source.ElementsAlive(id), 2);
    }
    // Leaving the scope destroyed the second camera and its element, while the first camera still
    // runs.
    QCOMPARE(source.ElementsAlive(id), 1);
}

void LiveCameraTest::unpluggingStopsWithCameraRemoved()
{
    CTestPatternSource source;
    QVERIFY(source.Start());
    const QString id = source.AddDevice("Microscope", {kSmall}, "smpte");
    const CameraDevice device = source.Devices().front();
    CLiveCamera camera(source);
    QSignalSpy ready(&camera, &CLiveCamera::FrameReady);
    QSignalSpy lost(&camera, &CLiveCamera::Lost);
    QString reason;
    QVERIFY2(camera.Start(device, kSmall, &reason), qPrintable(reason));
    QVERIFY(ready.wait(5000));

    QSignalSpy removed(&source, &CCameraSource::DeviceRemoved);
    // Removing the device makes the camera emit Lost with CameraRemoved and the source emit
    // DeviceRemoved.
    QVERIFY(source.RemoveDevice(id));
    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.front().front().toString(), QStringLiteral("CameraRemoved"));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!camera.IsRunning());
    QVERIFY(source.Devices().empty());
    // Lost comes once; starting the gone device says it is gone.
    QVERIFY(!lost.wait(1500));
    // The device value is still held here, but the source no longer has it.
    QVERIFY(!camera.Start(device, kSmall, &reason));
    QCOMPARE(reason, QStringLiteral("CameraRemoved"));
}

void LiveCameraTest::aFailureWhileRunningStopsWithCameraFailed()
{
    CTestPatternSource source;
    QVERIFY(source.Start());
    const QString id = source.AddDevice("Microscope", {kSmall}, "smpte");
    const CameraDevice device = source.Devices().front();
    CLiveCamera camera(source);
    QSignalSpy ready(&camera, &CLiveCamera::FrameReady);
    QSignalSpy lost(&camera, &CLiveCamera::Lost);
    QString reason;
    QVERIFY2(camera.Start(device, kSmall, &reason), qPrintable(reason));
    QVERIFY(ready.wait(5000));

    // BreakDevice makes the running pipeline fail while the device stays listed.
    QVERIFY(source.BreakDevice(id));
    QVERIFY(lost.wait(5000));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.front().front().toString(), QStringLiteral("CameraFailed"));
    QVERIFY(!camera.IsRunning());
    // The failed pipeline's element is released.
    QCOMPARE(source.ElementsAlive(id), 0);
    // Still plugged in: it starts again.
    QVERIFY2(camera.Start(device, kSmall, &reason), qPrintable(reason));
    QVERIFY(camera.IsRunning());
}

void LiveCameraTest::startFailuresNameTheirReason_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<CameraMode>("mode");
    QTest::addColumn<QString>("reason");
    // Each row gives the device kind, the mode asked for and the reason Start must report; a mode
    // the device does not list, by size or rate, or an empty mode, gives CameraNoSize.
    QTest::newRow("busy") << int(TestDeviceKind::Busy) << kSmall << "CameraBusy";
    QTest::newRow("no convertible size") << int(TestDeviceKind::NoConvertibleSize) << kLarge
                                         << "CameraNoSize";
    QTest::newRow("a size it does not offer") << int(TestDeviceKind::Working)
                                              << CameraMode{1920, 1080, 30, 1} << "CameraNoSize";
    QTest::newRow("a rate it does not offer") << int(TestDeviceKind::Jpeg)
                                              << CameraMode{320, 240, 60, 1} << "CameraNoSize";
    QTest::newRow("no size at all") << int(TestDeviceKind::Working) << CameraMode{} << "CameraNoSize";
}

void LiveCameraTest::startFailuresNameTheirReason()
{
    QFETCH(int, kind);
    QFETCH(CameraMode, mode);
    QFETCH(QString, reason);
    CTestPatternSource source;
    QVERIFY(source.Start());
    const QString id = source.AddDevice("Microscope", {kSmall}, "white", TestDeviceKind(kind));
    const CameraDevice device = source.Devices().front();
    // A device with no convertible size lists no modes.
    if (TestDeviceKind(kind) == TestDeviceKind::NoConvertibleSize)
        QVERIFY(device.modes.empty());
    CLiveCamera camera(source);
    QSignalSpy lost(&camera, &CLiveCamera::Lost);
    QString seen;
    // A failed Start leaves the camera stopped, with no frame, no element and no Lost emission.
    QVERIFY(!camera.Start(device, mode, &seen));
    QCOMPARE(seen, reason);
    QVERIFY(!camera.IsRunning());
    QVERIFY(camera.LatestFrame().isNull());
    QCOMPARE(source.ElementsAlive(id), 0);
    QCOMPARE(lost.count(), 0);
}

// Runs the slots without a GUI application; the moc include provides the Q_OBJECT code for the
// class above.
QTEST_GUILESS_MAIN(LiveCameraTest)
#include "live_camera_test.moc"

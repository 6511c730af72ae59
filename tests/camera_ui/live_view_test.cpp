// The live view offscreen: where a frame goes in the view (proportions kept, centred, bands in
// the background colour), the pixels painted, and the Space key asking for a capture.
#include "camera/ui/cliveview.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Four quadrants: red, green / blue, white.
QImage Quadrants(int width, int height)
{
    // Colours split at width / 2 and height / 2, so an odd size puts the extra column and row on
    // the right and bottom.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            QRgb colour = !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0))
                                  : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255));
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

// grab paints the widget without showing it. The conversion lets pixel() be compared with qRgb
// values.
QImage Shown(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class LiveViewTest : public QObject {
    Q_OBJECT

private slots:
    void fitKeepsProportionsAndCentres_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("expected");
        // Scale 400 / 1280 = 0.3125 gives 400 x 225, and (400 - 225) / 2 = 87. The next rows work
        // the same way: 480 x 640 at 0.625 is 300 x 400 at x = 250, and 160 x 120 at 2 is 320 x
        // 240 at x = (330 - 320) / 2 = 5.
        QTest::newRow("wide frame in a square") << QSize(1280, 720) << QSize(400, 400)
                                                << QRect(0, 87, 400, 225);
        QTest::newRow("tall frame in a wide area") << QSize(480, 640) << QSize(800, 400)
                                                   << QRect(250, 0, 300, 400);
        QTest::newRow("same proportions") << QSize(640, 480) << QSize(1280, 960)
                                          << QRect(0, 0, 1280, 960);
        QTest::newRow("smaller frame is enlarged") << QSize(160, 120) << QSize(330, 240)
                                                   << QRect(5, 0, 320, 240);
        // At 0.025 the strip would be shorter than a pixel, yet one row is kept at y = (100 - 1) /
        // 2 = 49. An empty frame or area gives a null rectangle.
        QTest::newRow("one pixel high strip") << QSize(4000, 1) << QSize(100, 100)
                                              << QRect(0, 49, 100, 1);
        QTest::newRow("no frame") << QSize(0, 0) << QSize(100, 100) << QRect();
        QTest::newRow("no area") << QSize(640, 480) << QSize(0, 50) << QRect();
    }

    void fitKeepsProportionsAndCentres()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, area);
        QFETCH(QRect, expected);
        QCOMPARE(FitFrame(frame, area), expected);
    }

    void framePaintedScaledWithBandsInTheBackground()
    {
        CLiveView view;
        view.resize(400, 300);
        view.SetFrame(Quadrants(160, 90));
        const QImage shown = Shown(view);
        // 160x90 fits 400x225 at y = 37; the bands above and below are black.
        QCOMPARE(shown.size(), QSize(400, 300));
        QCOMPARE(shown.pixel(200, 10), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(200, 36), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(200, 263), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(100, 90), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(300, 90), qRgb(0, 255, 0));
        QCOMPARE(shown.pixel(100, 200), qRgb(0, 0, 255));
        QCOMPARE(shown.pixel(300, 200), qRgb(255, 255, 255));
        // The pixels at (2, 40) and (397, 258) lie just inside the picture's edges, so the scaled
        // frame fills its rectangle to the last column and row.
        QCOMPARE(shown.pixel(2, 40), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(397, 258), qRgb(255, 255, 255));

        // A new frame replaces the old one; another background colours the bands.
        view.SetBackground(QColor(10, 20, 30));
        // Mirrored both ways, the quadrants turn half round: white top left, red bottom right.
        view.SetFrame(Quadrants(90, 160).mirrored(true, true));
        const QImage second = Shown(view);
        // 90x160 fits 168x300 at x = 116.
        QCOMPARE(second.pixel(50, 150), qRgb(10, 20, 30));
        QCOMPARE(second.pixel(350, 150), qRgb(10, 20, 30));
        QCOMPARE(second.pixel(150, 50), qRgb(255, 255, 255));
        QCOMPARE(second.pixel(250, 250), qRgb(255, 0, 0));
    }

    void noFrameShowsTheBackgroundOnly()
    {
        CLiveView view;
        view.resize(120, 80);
        // A null image leaves the whole view in the background colour, which is black unless
        // SetBackground is called.
        view.SetFrame(QImage());
        const QImage shown = Shown(view);
        for (const QPoint& p : {QPoint(0, 0), QPoint(60, 40), QPoint(119, 79)})
            QCOMPARE(shown.pixel(p), qRgb(0, 0, 0));
    }

    void spaceAsksForACaptureOncePerPress()
    {
        CLiveView view;
        view.resize(100, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy capture(&view, &CLiveView::captureRequested);
        QTest::keyClick(&view, Qt::Key_Space);
        QCOMPARE(capture.count(), 1);
        QTest::keyClick(&view, Qt::Key_A);
        QCOMPARE(capture.count(), 1);
        // The last argument marks the event as an auto-repeat. A held Space must not ask for
        // another capture.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                         true);
        QApplication::sendEvent(&view, &repeat);
        QCOMPARE(capture.count(), 1);
    }
};

QTEST_MAIN(LiveViewTest)
#include "live_view_test.moc"

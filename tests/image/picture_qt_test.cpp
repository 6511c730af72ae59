// Pictures painted through Qt and Qt images captured into pictures.
#include "image/picture_qt.h"

#include <QPainter>
#include <QtTest>

namespace {

// A picture whose pixel (x, y) counted from the top has a colour made from x and y; palette
// pictures use index (x + y) modulo the palette size with a palette of distinct colours.
void MakePicture(CPicture& picture, int width, int height, uint32_t bpp)
{
    // QVERIFY returns from this void helper only. The calling slot keeps running on a picture that
    // may be empty.
    QVERIFY(picture.Create(uint32_t(width), uint32_t(height), bpp, 1));
    for (uint32_t i = 0; i < picture.GetPaletteSize(); ++i)
        picture.SetPaletteColor(uint8_t(i), uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3));
    for (int top = 0; top < height; ++top) {
        // Converts the row counted from the top into the picture's bottom-up y, for example top 0
        // of 5 rows is y = 4.
        const int y = height - 1 - top;
        for (int x = 0; x < width; ++x) {
            // RgbQuad is blue, green, red, reserved. So blue follows the row (top * 9, at most
            // 36), green follows the column (x * 5, at most 60), and red is fixed at 77.
            if (bpp == 24)
                picture.SetPixelColor(x, y, RgbQuad{uint8_t(top * 9), uint8_t(x * 5), 77, 0});
            else
                picture.SetPixelIndex(x, y, uint8_t((x + top) % picture.GetPaletteSize()));
        }
    }
}

// Reads the picture's colour at a row counted from the top. qRgb makes it opaque, which is how
// QImage::pixel reports these formats.
QRgb Expected(const CPicture& picture, int x, int top)
{
    const RgbQuad c = picture.GetPixelColor(x, picture.GetHeight() - 1 - top);
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows that its
// namesake fetches with QFETCH.
class PictureQtTest : public QObject {
    Q_OBJECT

private slots:
    void toQImageIsTopDown_data()
    {
        QTest::addColumn<uint>("bpp");
        QTest::newRow("1 bit") << 1u;
        QTest::newRow("4 bits") << 4u;
        QTest::newRow("8 bits") << 8u;
        QTest::newRow("24 bits") << 24u;
    }

    // A width of 13 is not a multiple of 8, so 1- and 4-bit rows end in a partly used byte. Each
    // QImage row `top` must match the picture's row counted from the top.
    void toQImageIsTopDown()
    {
        QFETCH(uint, bpp);
        CPicture picture;
        MakePicture(picture, 13, 5, bpp);
        const QImage image = ToQImage(picture);
        QCOMPARE(image.size(), QSize(13, 5));
        for (int top = 0; top < 5; ++top)
            for (int x = 0; x < 13; ++x)
                QCOMPARE(image.pixel(x, top), Expected(picture, x, top));
    }

    // An empty picture converts to a null QImage, and both drawing calls return 0 without
    // painting. The green centre pixel proves nothing was drawn.
    void emptyPictureGivesNothing()
    {
        CPicture empty;
        QVERIFY(ToQImage(empty).isNull());
        QImage target(10, 10, QImage::Format_RGB32);
        target.fill(Qt::green);
        QPainter painter(&target);
        QCOMPARE(Stretch(empty, &painter, 0, 0, 10, 10), 0);
        QCOMPARE(Draw(empty, &painter, QRect(0, 0, 10, 10)), 0);
        painter.end();
        QCOMPARE(target.pixel(5, 5), QColor(Qt::green).rgb());

        CPicture picture;
        MakePicture(picture, 4, 4, 24);
        // A null painter is refused even for a valid picture.
        QCOMPARE(Stretch(picture, nullptr, 0, 0, 4, 4), 0);
    }

    void stretchFillsTheRectangle()
    {
        CPicture picture;
        QVERIFY(picture.Create(640, 480, 24, 1));
        // The fill is red. y 432 to 479 are the top 48 rows because rows count from the bottom.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                picture.SetPixelColor(x, y, RgbQuad{0, 0, 255, 0});   // red
        // A blue top-left pixel block marks the orientation.
        for (int y = 480 - 48; y < 480; ++y)
            for (int x = 0; x < 64; ++x)
                picture.SetPixelColor(x, y, RgbQuad{255, 0, 0, 0});

        // 640x480 drawn into 100x100 scales the 64x48 blue block to exactly 10x10 (64 * 100 / 640
        // and 48 * 100 / 480). It covers x and y 10 to 19 in the target.
        QImage target(120, 120, QImage::Format_RGB32);
        target.fill(Qt::green);
        QPainter painter(&target);
        QCOMPARE(Draw(picture, &painter, QRect(10, 10, 100, 100)), 1);
        // Draw leaves the painter without smooth scaling. Smoothing would blend the block's edges
        // and break the exact comparisons below.
        QVERIFY(!painter.testRenderHint(QPainter::SmoothPixmapTransform));
        painter.end();
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x) {
                const bool inside = x >= 10 && x < 110 && y >= 10 && y < 110;
                const bool mark = x >= 10 && x < 20 && y >= 10 && y < 20;
                const QRgb expected = !inside ? QColor(Qt::green).rgb()
                                      : mark  ? qRgb(0, 0, 255)
                                              : qRgb(255, 0, 0);
                QCOMPARE(target.pixel(x, y), expected);
            }
        }
    }

    // Each QImage format paired with the depth the capture must produce: direct-colour formats
    // become 24 bits, 8-bit formats 8, and both mono orders 1.
    void captureKeepsDepthAndPixels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bpp");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32) << 24;
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32) << 24;
        QTest::newRow("RGB888") << int(QImage::Format_RGB888) << 24;
        QTest::newRow("BGR888") << int(QImage::Format_BGR888) << 24;
        QTest::newRow("RGB16") << int(QImage::Format_RGB16) << 24;
        QTest::newRow("Indexed8") << int(QImage::Format_Indexed8) << 8;
        QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8) << 8;
        QTest::newRow("Mono") << int(QImage::Format_Mono) << 1;
        QTest::newRow("MonoLSB") << int(QImage::Format_MonoLSB) << 1;
    }

    void captureKeepsDepthAndPixels()
    {
        QFETCH(int, format);
        QFETCH(int, bpp);
        // The format travels through the data table as an int and is cast back here.
        const auto f = QImage::Format(format);
        QImage image(11, 7, f);
        if (f == QImage::Format_Indexed8 || f == QImage::Format_Mono
            || f == QImage::Format_MonoLSB) {
            // Indexed images get a colour table, 40 entries for Indexed8 and 2 for mono, and every
            // pixel an index below its size.
            QList<QRgb> table;
            for (int i = 0; i < (f == QImage::Format_Indexed8 ? 40 : 2); ++i)
                table.append(qRgb(i * 6, 200 - i * 5, i ^ 0x5A));
            image.setColorTable(table);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 11; ++x)
                    image.setPixel(x, y, uint((x * 3 + y) % table.size()));
        } else {
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 11; ++x)
                    image.setPixelColor(x, y, QColor(x * 20, y * 30, (x + y) * 8));
        }

        CPicture picture;
        // The picture first holds a 3x3 8-bit image, so the capture must replace a picture of
        // another size and depth.
        QVERIFY(picture.Create(3, 3, 8, 1));
        QVERIFY(CreateFromHBITMAP(picture, image));
        QCOMPARE(int(picture.GetBpp()), bpp);
        // A captured picture reports type 0.
        QCOMPARE(picture.GetType(), 0u);
        for (int top = 0; top < 7; ++top)
            for (int x = 0; x < 11; ++x)
                QCOMPARE(Expected(picture, x, top), image.pixel(x, top));
        // And back: the round trip gives the same pixels.
        const QImage again = ToQImage(picture);
        for (int top = 0; top < 7; ++top)
            for (int x = 0; x < 11; ++x)
                QCOMPARE(again.pixel(x, top), image.pixel(x, top));
    }

    // Capturing a null image fails and, unlike a failed Load, leaves the earlier picture invalid.
    void captureOfANullImageFails()
    {
        CPicture picture;
        QVERIFY(picture.Create(3, 3, 24, 1));
        QVERIFY(!CreateFromHBITMAP(picture, QImage()));
        QVERIFY(!picture.IsValid());
        QCOMPARE(QByteArray(picture.GetLastError()), QByteArray("GetDIBits failed"));
    }
};

// QTEST_MAIN supplies main and the application object. The .moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(PictureQtTest)
#include "picture_qt_test.moc"

// Measurements through the picture view: painted over the picture at the view's zoom, and
// saved with the picture at the displayed zoom with pen widths not scaled.
#include "image/picture.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Makes a 24-bit BMP of the given size with every pixel set to white, so that any red found later
// comes from a measurement; returns false if either creating or saving the picture fails.
bool WriteWhitePicture(const QString& path, int width, int height)
{
    CPicture picture;
    if (!picture.Create(uint32_t(width), uint32_t(height), 24, PICTURE_TYPE_BMP))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, RgbQuad{255, 255, 255, 0});
    return picture.Save(QFile::encodeName(path).constData(), PICTURE_TYPE_BMP);
}

// The loose bounds accept a strong red and reject both the white background and black; a pixel
// blended halfway with white (green and blue near 128) does not count.
bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

} // namespace

class MeasureViewTest : public QObject {
    Q_OBJECT

private:
    // Holds the pictures the tests write and read back; it is shared by every test of this object.
    QTemporaryDir m_dir;
    // Owns the top-level window the view is created in; resetting it in cleanup closes that window
    // before the next test.
    std::unique_ptr<QWidget> m_parent;

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // The parent is 20 pixels larger than the view's frame in each direction; both are shown so
    // that grab() renders what painting produces, and nullptr comes back if the view cannot be
    // created.
    CImageView* Open(const QString& path, QSize size)
    {
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(size + QSize(20, 20));
        auto* view = new CImageView;
        view->SetPath(path);
        view->SetFrameSize(size);
        if (!view->Create(m_parent.get()))
            return nullptr;
        m_parent->show();
        view->show();
        return view;
    }

    // Appends a line measurement to the global list that the view paints and saves; the end point
    // is given twice to fill the third point, and the tests expect the colour 0x000000FF to come
    // out red.
    static void AddLine(QPoint a, QPoint b, int width)
    {
        MeasureSettings look;
        look.lineWidth = width;
        look.lineColor = 0x000000FF;
        g_measurements.Append(MakeMeasureItem(kMeasureLine, {a, b, b}, {QString()}, look));
    }

    // Counts red pixels from top to bottom inclusive in one column, which gives the thickness of a
    // horizontal line crossing it.
    static int RedInColumn(const QImage& image, int x, int top, int bottom)
    {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            count += IsRed(image.pixel(x, y)) ? 1 : 0;
        return count;
    }

private slots:
    // Runs after each test and puts the shared globals back, so every test starts with no
    // measurements, nothing to redo, and zoom 1.0.
    void cleanup()
    {
        m_parent.reset();
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        g_zoom = 1.0;
    }

    void paintsTheMeasurementsOverThePicture()
    {
        QVERIFY(WriteWhitePicture(Path("p.bmp"), 640, 480));
        // At 2.0 the 640x480 picture is 1280x960 in window pixels, larger than the 300x200 frame,
        // and with no scroll a picture point (x, y) shows at window (2x, 2y).
        g_zoom = 2.0;
        CImageView* view = Open(Path("p.bmp"), QSize(300, 200));
        QVERIFY(view);
        // The line runs along picture row 20 from column 20 to 120, which is window row 40 from x
        // 40 to 240.
        AddLine({20, 20}, {120, 20}, 1);
        view->update();
        // Converting to RGB32 makes pixel() return plain colours that IsRed can compare.
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Drawn in picture pixels, then scaled with the picture: two window pixels thick.
        QVERIFY(IsRed(shown.pixel(140, 40)));
        QVERIFY(IsRed(shown.pixel(140, 41)));
        // Window column 140 is picture column 70, inside the line; rows 30 to 50 cover picture
        // rows 15 to 25, so exactly rows 40 and 41 are red.
        QCOMPARE(RedInColumn(shown, 140, 30, 50), 2);
        QVERIFY(!IsRed(shown.pixel(280, 40))); // the line ends at picture x 120
    }

    void savesWithTheLineAsWideAsThePen()
    {
        QVERIFY(WriteWhitePicture(Path("s.bmp"), 640, 480));
        // At 1.5 the saved file is 960x720, which is the whole zoomed picture and not only the
        // 300x200 part shown in the frame.
        g_zoom = 1.5;
        CImageView* view = Open(Path("s.bmp"), QSize(300, 200));
        QVERIFY(view);
        AddLine({100, 100}, {300, 100}, 3);
        QVERIFY(view->SaveWithMeasurements(Path("out.bmp")));
        CPicture saved(QFile::encodeName(Path("out.bmp")).constData(), PICTURE_TYPE_BMP);
        QVERIFY(saved.IsValid());
        QCOMPARE(saved.GetWidth(), 960);
        QCOMPARE(saved.GetHeight(), 720);
        QImage image(960, 720, QImage::Format_RGB32);
        // Rows are copied in reverse order, from 719 down to 0, so that the image row numbers used
        // by the checks below count from the top.
        for (int top = 0; top < 720; ++top)
            for (int x = 0; x < 960; ++x) {
                const RgbQuad c = saved.GetPixelColor(x, 719 - top);
                image.setPixel(x, top, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
            }
        // Picture y 100 lands on file y 150; the pen is 3 pixels wide, not 4.5.
        for (int x : {160, 300, 440})
            QCOMPARE(RedInColumn(image, x, 130, 170), 3);
        // The middle of the line: file x 300 is picture x 200, and file row 150 is picture row
        // 100.
        QVERIFY(IsRed(image.pixel(300, 150)));
        QVERIFY(!IsRed(image.pixel(500, 150)));   // beyond picture x 300 (file x 450) and its cap
        QVERIFY(!IsRed(image.pixel(100, 150)));   // before picture x 100 (file x 150)
    }
};

QTEST_MAIN(MeasureViewTest)
#include "measure_view_test.moc"

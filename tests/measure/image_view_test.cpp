// The picture view offscreen: loading (and refusing bad files), painting by pixels, the copy
// tip, scrolling by line, page and thumb with real mouse events, zoom, image commands, a quarter
// turn, undo and redo, and saving at the displayed zoom.
#include "image/picture.h"
#include "image/picture_qt.h"
#include "measure/ui/cimageview.h"
#include "measure/view_transform.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"
#include "tests/support/permission_checks.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// The background the view paints around a picture and in place of one; the tests compare grabbed
// pixels against it exactly, so it must equal the view's own fill colour.
const QRgb kGrey = qRgb(110, 110, 110);

// The colour of pixel (x, top) of the test pictures: distinct for every pixel of small ones.
RgbQuad ColourAt(int x, int top)
{
    // The first component depends only on the row and the second only on the column, so within a
    // 16 by 16 block each pixel's colour tells its position; for example (2, 1) gives components
    // 53, 178 and 69, with the fourth byte left 0.
    return RgbQuad{uint8_t(40 + 13 * top), uint8_t(200 - 11 * x), uint8_t(30 + 17 * x + 5 * top), 0};
}

QRgb Rgb(RgbQuad c)
{
    // Drops the fourth byte; qRgb sets full opacity, so the result compares equal to pixels of the
    // RGB32 images grabbed from the view.
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// A 24-bit picture of width x height with ColourAt's pixels, pixel (0, 0) at the top left.
std::unique_ptr<CPicture> MakePicture(int width, int height)
{
    // Rows are stored bottom-up: the row counted from the top as top is written at height - 1 -
    // top, and x and top are taken modulo 16 so larger pictures repeat ColourAt's 16 by 16
    // pattern.
    auto picture = std::make_unique<CPicture>();
    picture->Create(uint32_t(width), uint32_t(height), 24, PICTURE_TYPE_BMP);
    for (int top = 0; top < height; ++top)
        for (int x = 0; x < width; ++x)
            picture->SetPixelColor(x, height - 1 - top, ColourAt(x % 16, top % 16));
    return picture;
}

bool WritePicture(const QString& path, int width, int height, uint32_t type)
{
    // encodeName gives the path in the local file-name encoding, so names with spaces and
    // non-ASCII letters reach the picture library intact; the result is Save's success flag.
    return MakePicture(width, height)->Save(QFile::encodeName(path).constData(), type);
}

QRgb PixelOf(const CPicture& picture, int x, int top)
{
    // Reads with the same bottom-up row mapping MakePicture writes with, so PixelOf(p, x, top) is
    // ColourAt(x % 16, top % 16) for an unchanged test picture.
    return Rgb(picture.GetPixelColor(x, picture.GetHeight() - 1 - top));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unopenable file reads as an empty array, so comparing contents before and after a failed
    // save still works when the file has gone.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kEnglishHint =
    QStringLiteral("Choose File \u203A Load... to show the library, then double-click a picture");

// What a view without a picture shows: grey, and in its middle one white line of text in the
// view's font, cut with an ellipsis where the view is too narrow.
QImage EmptyView(const QWidget* view, const QString& text)
{
    // Rebuilt here pixel for pixel and compared whole with the grabbed view, so font, white pen,
    // centring and the 16-pixel margin must match the view's painting; a 640-wide view elides at
    // 624 pixels.
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(kGrey);
    QPainter painter(&image);
    painter.setFont(view->font());
    painter.setPen(Qt::white);
    const QString line =
        QFontMetrics(view->font()).elidedText(text, Qt::ElideRight, view->width() - 16);
    painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine, line);
    return image;
}

// Pixels lighter than the grey background in the rows top to bottom.
int LightPixels(const QImage& image, int top, int bottom)
{
    // The background grey is 110 and the hint is white, so only text pixels, including their
    // brighter antialiased edges, pass the threshold of 200.
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 200;
    return count;
}

}  // namespace

// Each test opens its own view, sets g_zoom or g_langFile where needed, and relies on cleanup to
// reset the shared globals before the next test.
class ImageViewTest : public QObject {
    Q_OBJECT

private:
    // Holds every file the tests write; several tests reuse names such as p.bmp, which later
    // writes simply overwrite.
    QTemporaryDir m_dir;
    // Replaced by each Open and reset in cleanup, so each view is shown inside a fresh top-level
    // widget 20 pixels larger than its frame.
    std::unique_ptr<QWidget> m_parent;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A shown view of size over the picture at path.
    CImageView* Open(const QString& path, QSize size = QSize(300, 200), bool* loaded = nullptr)
    {
        // Assigning a new parent destroys the previous one, together with any view opened earlier
        // in the same test.
        m_parent = std::make_unique<QWidget>();
        m_parent->resize(size.width() + 20, size.height() + 20);
        auto* view = new CImageView;
        // Path and frame size are set before Create, which loads the file; the first test shows
        // the frame size becoming the view's geometry at (0, 0).
        view->SetPath(path);
        view->SetFrameSize(size);
        const bool ok = view->Create(m_parent.get());
        // The load result is written only when the caller asks for it; the view is returned even
        // when loading failed, so the empty view can be examined.
        if (loaded)
            *loaded = ok;
        m_parent->show();
        view->show();
        return view;
    }

    // grab renders the widget offscreen; converting to RGB32 makes pixel() comparable with qRgb
    // values and with EmptyView's image.
    static QImage Shown(CImageView* view) { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    static QRect BarPart(QScrollBar* bar, QStyle::SubControl part)
    {
        // The option is filled from the bar's current range, steps and position, so the style
        // computes the same part rectangles the bar uses for its own hit testing, in the bar's
        // coordinates that mouseClick expects.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    }

    // Clicks the given part of a scroll bar with the left button: an arrow, or the groove
    // before or after the thumb.
    static void ClickBar(QScrollBar* bar, QStyle::SubControl part)
    {
        QPoint point;
        // A page click must land in the groove and miss the thumb, so it goes halfway between the
        // thumb's edge and the groove's end; with a groove from 0 to 183 and a thumb from 20 to
        // 60, an add-page click lands at x 121.
        if (part == QStyle::SC_ScrollBarAddPage || part == QStyle::SC_ScrollBarSubPage) {
            const QRect groove = BarPart(bar, QStyle::SC_ScrollBarGroove);
            const QRect slider = BarPart(bar, QStyle::SC_ScrollBarSlider);
            const bool add = part == QStyle::SC_ScrollBarAddPage;
            if (bar->orientation() == Qt::Horizontal)
                point = QPoint(add ? (slider.right() + groove.right()) / 2
                                   : (groove.left() + slider.left()) / 2,
                               groove.center().y());
            else
                point = QPoint(groove.center().x(), add ? (slider.bottom() + groove.bottom()) / 2
                                                        : (groove.top() + slider.top()) / 2);
        } else {
            // Arrows are clicked at their centre; one press and release scrolls by one single
            // step.
            point = BarPart(bar, part).center();
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, point);
    }

    // Where a thumb drag has to start.
    static QRect SliderRect(QScrollBar* bar) { return BarPart(bar, QStyle::SC_ScrollBarSlider); }

private slots:
    // Every test writes into this folder, so nothing can run without it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        // Destroys the view of the finished test; views read g_zoom when they open and the
        // copy-tip test waits on g_copying, so both go back to their defaults here.
        m_parent.reset();
        g_zoom = 1.0;
        g_copying = 0;
    }

    void opensAPictureWithItsSizeAndCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("type");
        // The rows cover an upper-case extension, a name ending in JPG with no dot, and a name
        // with spaces and non-ASCII letters that must survive the path encoding.
        QTest::newRow("bmp") << "a.bmp" << uint(PICTURE_TYPE_BMP);
        QTest::newRow("BMP") << "b.BMP" << uint(PICTURE_TYPE_BMP);
        QTest::newRow("jpg") << "c.jpg" << uint(PICTURE_TYPE_JPG);
        QTest::newRow("no dot, JPG") << "dJPG" << uint(PICTURE_TYPE_JPG);
        QTest::newRow("spaces, non-ASCII") << "Blüte im Glas.jpg" << uint(PICTURE_TYPE_JPG);
    }

    void opensAPictureWithItsSizeAndCopy()
    {
        QFETCH(QString, name);
        QFETCH(uint, type);
        QVERIFY(WritePicture(Path(name), 64, 48, type));
        // Created without a parent and owned by the unique_ptr, unlike the views that Open shows.
        auto probe = std::make_unique<CImageView>();
        // Connected before Create so the one emission that happens while loading is counted.
        QSignalSpy spy(probe.get(), &CImageView::sizeTextChanged);
        probe->SetPath(Path(name));
        probe->SetFrameSize(QSize(300, 200));
        QVERIFY(probe->Create(nullptr));
        QCOMPARE(probe->geometry(), QRect(0, 0, 300, 200));
        QCOMPARE(probe->ImageSize().width(), 64);
        QCOMPARE(probe->ImageSize().height(), 48);
        // The size text is width, an upper-case X, then height.
        QCOMPARE(probe->SizeText(), QStringLiteral("64X48"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("64X48"));
        QVERIFY(probe->HasPicture());
        // The view keeps two distinct pictures with separate pixel buffers that start byte-equal;
        // stride times 48 covers every row, padding included.
        QVERIFY(probe->Original() != nullptr);
        QVERIFY(probe->Original() != probe->Picture());
        QCOMPARE(probe->Original()->GetWidth(), 64);
        QVERIFY(probe->Original()->GetBits() != probe->Picture()->GetBits());
        QCOMPARE(std::memcmp(probe->Original()->GetBits(), probe->Picture()->GetBits(),
                             probe->Picture()->GetStride() * 48), 0);
    }

    // Unreadable files leave an empty view; damaged files that the picture library still
    // decodes (the JPEG decoder ends a truncated file with an end marker, the BMP decoder keeps
    // the rows it read, Load finds a BMP behind a ".jpg" name) give a whole view of what it
    // decoded. Either way the view is complete: never a picture without its copy, size or bars.
    void badPicturesLeaveAConsistentView_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        // Valid files are written once in the data function, and truncated copies of their bytes
        // give the damaged rows.
        QVERIFY(WritePicture(Path("good.jpg"), 64, 48, PICTURE_TYPE_JPG));
        QVERIFY(WritePicture(Path("good.bmp"), 64, 48, PICTURE_TYPE_BMP));
        const QByteArray jpeg = ReadAll(Path("good.jpg"));
        const QByteArray bmp = ReadAll(Path("good.bmp"));
        QTest::newRow("empty jpg") << "e.jpg" << QByteArray() << false;
        QTest::newRow("empty bmp") << "e.bmp" << QByteArray() << false;
        QTest::newRow("text as jpg") << "x.jpg" << QByteArray("this is not a picture\n") << false;
        QTest::newRow("jpeg header only") << "h.jpg" << jpeg.left(20) << false;
        QTest::newRow("bmp header only") << "h.bmp" << bmp.left(30) << false;
        // Content alone is not enough: a valid JPEG under a .png name must still be refused.
        QTest::newRow("jpeg named png") << "p.png" << jpeg << false;
        // An empty name means no file is written, so the path nothere.jpg does not exist.
        QTest::newRow("missing") << "" << QByteArray() << false;
        QTest::newRow("truncated jpg") << "t.jpg" << jpeg.left(jpeg.size() / 3) << true;
        QTest::newRow("truncated bmp") << "t.bmp" << bmp.left(bmp.size() / 2) << true;
        QTest::newRow("bmp named jpg") << "b.jpg" << bmp << true;
    }

    void badPicturesLeaveAConsistentView()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        // The missing row keeps this path; every other row writes its bytes under its own name.
        QString path = Path(QStringLiteral("nothere.jpg"));
        if (!name.isEmpty()) {
            path = Path(name);
            QFile file(path);
            // Truncate makes the file exactly these bytes, and the QFile goes out of scope,
            // closing and flushing it, before Open reads the file.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        // Starts opposite to the expected result, so the comparison below only passes on the value
        // Open actually wrote.
        bool loaded = !loads;
        CImageView* view = Open(path, QSize(120, 80), &loaded);
        QCOMPARE(loaded, loads);
        const QImage shown = Shown(view);
        QCOMPARE(shown.size(), QSize(120, 80));
        if (loads) {
            QVERIFY(view->HasPicture());
            QVERIFY(view->Original() != nullptr);
            QCOMPARE(QSize(view->ImageSize().width(), view->ImageSize().height()), QSize(64, 48));
            QCOMPARE(view->Original()->GetWidth(), 64);
            QCOMPARE(view->SizeText(), QStringLiteral("64X48"));
            // At zoom 1 a 64 by 48 picture fits the 120 by 80 view, so x 70 lies to the right of
            // it, in the background.
            QCOMPARE(shown.pixel(70, 10), kGrey);
            QVERIFY(view->SaveWithMeasurements(Path(QStringLiteral("out.bmp"))));
            // Removed so that the failing rows, which require out.bmp not to exist after a refused
            // save, start without it.
            QVERIFY(QFile::remove(Path(QStringLiteral("out.bmp"))));
            return;
        }
        QCOMPARE(view->Picture(), nullptr);
        QCOMPARE(view->Original(), nullptr);
        QCOMPARE(view->ImageSize().width(), 0);
        QVERIFY(view->SizeText().isEmpty());
        // Without a picture neither scroll bar is shown.
        QVERIFY(view->HorizontalBar()->isHidden());
        QVERIFY(view->VerticalBar()->isHidden());
        QCOMPARE(shown, EmptyView(view, kEnglishHint));
        // Every command is harmless without a picture.
        QVERIFY(!view->Apply(ImageCommand::Rotate90CW));
        // Undo, zoom and save are called without a picture; the view must still hold no picture
        // afterwards and write no file.
        view->UndoRedo(true);
        view->SetZoom(2.0);
        QVERIFY(!view->SaveWithMeasurements(Path(QStringLiteral("out.bmp"))));
        QVERIFY(!QFile::exists(Path(QStringLiteral("out.bmp"))));
        QCOMPARE(view->Picture(), nullptr);
    }

    // Before a picture is opened the view says in one line, in the chosen language, what to
    // do first; a picture shown takes its place.
    void anEmptyViewSaysWhatToDoFirst()
    {
        // A 640-wide view is wide enough for the English hint without an ellipsis, so the
        // comparison checks the whole sentence.
        CImageView* view = Open(Path(QStringLiteral("nothere.jpg")), QSize(640, 200));
        QImage shown = Shown(view);
        QCOMPARE(shown, EmptyView(view, kEnglishHint));
        // The text is in the middle rows only.
        QVERIFY(LightPixels(shown, 80, 120) > 100);
        QCOMPARE(LightPixels(shown, 0, 79) + LightPixels(shown, 121, 199), 0);
        QVERIFY(QFontMetrics(view->font()).horizontalAdvance(kEnglishHint) < 640 - 16);

        const QString spanish =
            QStringLiteral("Elija Archivo \u203A Cargar... para mostrar la biblioteca y haga "
                           "doble clic en una imagen");
        const QString langFile = Path(QStringLiteral("Spanish1252.ini"));
        QFile file(langFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The hint is looked up under the key EmptyViewHint in section [Kelvarin] of the file
        // g_langFile names; the text is written as UTF-8.
        file.write("[Kelvarin]\nEmptyViewHint=" + spanish.toUtf8() + "\n");
        file.close();
        g_langFile = langFile;
        view->repaint();
        shown = Shown(view);
        // Cleared before the comparison, so a failing compare cannot leave the language file set
        // for later tests.
        g_langFile.clear();
        QCOMPARE(shown, EmptyView(view, spanish));

        QVERIFY(WritePicture(Path(QStringLiteral("shown.bmp")), 64, 48, PICTURE_TYPE_BMP));
        // At zoom 1 the 64 by 48 picture covers only rows 0 to 47, so rows 80 to 120 would show
        // any hint that was left; there must be none.
        view = Open(Path(QStringLiteral("shown.bmp")), QSize(640, 200));
        QCOMPARE(LightPixels(Shown(view), 80, 120), 0);
    }

    void paintsThePictureScaledNearestWithGreyAround_data()
    {
        QTest::addColumn<double>("zoom");
        // One row for each zoom level the view offers, named by the value, such as 1.5.
        for (double zoom : kZoomLevels)
            QTest::addRow("%g", zoom) << zoom;
    }

    void paintsThePictureScaledNearestWithGreyAround()
    {
        QFETCH(double, zoom);
        QVERIFY(WritePicture(Path("p.bmp"), 40, 30, PICTURE_TYPE_BMP));
        // Set before Open because the view takes its starting zoom from g_zoom.
        g_zoom = zoom;
        CImageView* view = Open(Path("p.bmp"), QSize(200, 150));
        const QImage shown = Shown(view);
        const QSize zoomed = ZoomedSize(QSize(40, 30), zoom);
        const CPicture& picture = *view->Picture();
        // Inside the picture rectangle every window pixel shows a picture pixel of the span it
        // covers, [x / zoom, (x + 1) / zoom): nearest-neighbour, no blending.
        for (int y = 0; y < zoomed.height(); ++y) {
            for (int x = 0; x < zoomed.width(); ++x) {
                bool found = false;
                // Every picture pixel whose span overlaps the window pixel is accepted, so either
                // rounding passes; at zoom 1.5, x 1 accepts px 0 or 1, while at zoom 2, x 3
                // accepts only px 1.
                for (int py = int(y / zoom); !found && py < std::ceil((y + 1) / zoom); ++py)
                    for (int px = int(x / zoom); !found && px < std::ceil((x + 1) / zoom); ++px)
                        found = px < 40 && py < 30 && shown.pixel(x, y) == PixelOf(picture, px, py);
                QVERIFY2(found, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        // Outside it, the background.
        QCOMPARE(shown.pixel(zoomed.width() + 1, 0), kGrey);
        QCOMPARE(shown.pixel(0, zoomed.height() + 1), kGrey);
        QCOMPARE(shown.pixel(199, 149), kGrey);
    }

    void theCopyTipShowsWhileCopying()
    {
        // A picture with no green in it, so the tip's pure green is unmistakable.
        auto picture = std::make_unique<CPicture>();
        // At 600 by 300 in a 560 by 250 frame the picture is larger both ways, so both bars show.
        picture->Create(600, 300, 24, PICTURE_TYPE_BMP);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 600; ++x)
                picture->SetPixelColor(x, y, RgbQuad{90, 0, 60, 0});
        QVERIFY(picture->Save(QFile::encodeName(Path("plain.bmp")).constData(), PICTURE_TYPE_BMP));
        CImageView* view = Open(Path("plain.bmp"), QSize(560, 250));
        // The bounding box of every pure-green pixel in a fresh grab; it is null when none is
        // shown.
        const auto greenBox = [&] {
            const QImage shown = Shown(view);
            QRect box;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) == qRgb(0, 255, 0))
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        QVERIFY(greenBox().isNull());
        view->SetCopying(true);
        // Waits with events processed, up to the macro's timeout, until the view reports the tip
        // shown.
        QTRY_COMPARE(g_copying, 1);
        const QRect box = greenBox();
        QVERIFY(!box.isNull());
        // Centred over the shown part of the picture (the whole client here).
        QVERIFY2(std::abs(box.center().x() - 280) <= 12, qPrintable(QString::number(box.center().x())));
        QVERIFY2(std::abs(box.center().y() - 125) <= 8, qPrintable(QString::number(box.center().y())));
        view->SetCopying(false);
        QTRY_COMPARE(g_copying, 0);
        QVERIFY(greenBox().isNull());
    }

    void escapeIsSwallowed()
    {
        QVERIFY(WritePicture(Path("esc.bmp"), 64, 48, PICTURE_TYPE_BMP));
        QDialog dialog;
        auto* view = new CImageView;
        view->SetPath(Path("esc.bmp"));
        QVERIFY(view->Create(&dialog));
        dialog.show();
        // The key clicks need a shown, exposed window to be delivered as a user's would.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Sent to the view only, so a visible dialog afterwards means the view consumed the key.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        // The same key sent to the dialog closes it, so the view is what kept it open.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void barsOnlyWhereThePictureIsLargerThanTheClient()
    {
        // At zoom 1 a 400 by 100 picture in a 200 by 150 frame is wider but not taller, so only
        // the horizontal bar shows.
        QVERIFY(WritePicture(Path("wide.bmp"), 400, 100, PICTURE_TYPE_BMP));
        CImageView* view = Open(Path("wide.bmp"), QSize(200, 150));
        QVERIFY(!view->HorizontalBar()->isHidden());
        QVERIFY(view->VerticalBar()->isHidden());
        const int extent = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The horizontal bar takes its extent from the client height; the width stays 200.
        QCOMPARE(view->ClientSize(), QSize(200, 150 - extent));
        // The maximum is picture width minus client width and a page is one client width, both in
        // zoomed pixels.
        QCOMPARE(view->HorizontalBar()->maximum(), 400 - 200);
        QCOMPARE(view->HorizontalBar()->pageStep(), 200);
        // At zoom 0.5 the picture is 200 by 50; a width equal to the client's still needs no bar.
        view->SetZoom(0.5);
        QVERIFY(view->HorizontalBar()->isHidden());
        QVERIFY(view->VerticalBar()->isHidden());
        // At zoom 2 it is 800 by 200: taller than 150 minus the bar, so the vertical bar appears
        // and also narrows the client; with an extent of 16 the maxima are 616 and 66.
        view->SetZoom(2.0);
        QVERIFY(!view->HorizontalBar()->isHidden());
        QVERIFY(!view->VerticalBar()->isHidden());
        QCOMPARE(view->HorizontalBar()->maximum(), 800 - (200 - extent));
        QCOMPARE(view->VerticalBar()->maximum(), 200 - (150 - extent));
    }

    void scrollsByLinePageAndThumbWithinTheLimits()
    {
        // At zoom 2 the picture is 800 by 600, larger than the client both ways.
        QVERIFY(WritePicture(Path("big.bmp"), 400, 300, PICTURE_TYPE_BMP));
        g_zoom = 2.0;
        CImageView* view = Open(Path("big.bmp"), QSize(200, 150));
        QScrollBar* bar = view->HorizontalBar();
        QVERIFY(!bar->isHidden());
        const int extent = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int client = view->ClientSize().width();
        const int limit = 800 - client;
        QCOMPARE(bar->maximum(), limit);

        // One line step is the bar extent in zoomed pixels, while the offset is in picture pixels,
        // the value divided by the zoom; an extent of 16 gives value 16 and offset 8.
        ClickBar(bar, QStyle::SC_ScrollBarAddLine);
        QCOMPARE(bar->value(), extent);
        QCOMPARE(view->ScrollOffset().x(), extent / 2);
        ClickBar(bar, QStyle::SC_ScrollBarAddPage);
        QCOMPARE(bar->value(), extent + client);
        QCOMPARE(view->ScrollOffset().x(), (extent + client) / 2);
        // Six more pages would overshoot, since with a client of 184 the limit is 616; the value
        // must stop at the limit, and further clicks add nothing.
        for (int i = 0; i < 6; ++i)
            ClickBar(bar, QStyle::SC_ScrollBarAddPage);
        QCOMPARE(bar->value(), limit);
        ClickBar(bar, QStyle::SC_ScrollBarAddLine);
        QCOMPARE(bar->value(), limit);
        QCOMPARE(view->ScrollOffset().x(), limit / 2);
        // Paging back from the limit moves by exactly one client width.
        ClickBar(bar, QStyle::SC_ScrollBarSubPage);
        QCOMPARE(bar->value(), limit - client);
        for (int i = 0; i < 6; ++i)
            ClickBar(bar, QStyle::SC_ScrollBarSubPage);
        QCOMPARE(bar->value(), 0);
        ClickBar(bar, QStyle::SC_ScrollBarSubLine);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view->ScrollOffset().x(), 0);

        // The thumb dragged to the end and beyond puts the position at the limit; the shown
        // picture starts at the offset.
        const QRect slider = SliderRect(bar);
        QTest::mousePress(bar, Qt::LeftButton, {}, slider.center());
        // The move carries the left button in its held-buttons state, as a real drag does, and
        // goes 50 pixels past the end of the bar.
        QMouseEvent move(QEvent::MouseMove, QPointF(bar->width() + 50, slider.center().y()),
                         bar->mapToGlobal(QPointF(bar->width() + 50, slider.center().y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 50, slider.center().y()));
        QCOMPARE(bar->value(), limit);
        QCOMPARE(view->ScrollOffset().x(), limit / 2);
        const QImage shown = Shown(view);
        // At zoom 2 window pixel (1, 1) shows picture pixel (offset, 0), since 1 / 2 rounds down
        // to 0.
        QCOMPARE(shown.pixel(1, 1), PixelOf(*view->Picture(), limit / 2, 0));

        // The vertical bar alike, with the horizontal bar's height as its line.
        QScrollBar* vbar = view->VerticalBar();
        ClickBar(vbar, QStyle::SC_ScrollBarAddLine);
        QCOMPARE(vbar->value(), extent);
        QCOMPARE(view->ScrollOffset().y(), extent / 2);
        for (int i = 0; i < 8; ++i)
            ClickBar(vbar, QStyle::SC_ScrollBarAddPage);
        // Eight pages overshoot 600 minus the client height, so the value clamps at that limit.
        QCOMPARE(vbar->value(), 600 - view->ClientSize().height());
    }

    void zoomTakesTheOldTrackDividedByTheNewZoom()
    {
        QVERIFY(WritePicture(Path("z.bmp"), 400, 300, PICTURE_TYPE_BMP));
        g_zoom = 2.0;
        CImageView* view = Open(Path("z.bmp"), QSize(200, 150));
        QScrollBar* bar = view->HorizontalBar();
        // One page step gives a nonzero zoomed position to carry across the zoom change.
        ClickBar(bar, QStyle::SC_ScrollBarAddPage);
        const int track = bar->value();
        QVERIFY(track > 0);
        view->SetZoom(1.75);
        QCOMPARE(g_zoom, 1.75);
        // The offset is the old bar value divided by the new zoom and truncated; a value of 184
        // would give int(105.14) = 105, and the bar then stands at int(105 * 1.75) = 183.
        QCOMPARE(view->ScrollOffset().x(), int(track / 1.75));
        // The bar stands where the shown part is, in zoomed pixels.
        QCOMPARE(bar->value(), int(view->ScrollOffset().x() * 1.75));
        QCOMPARE(Shown(view).pixel(0, 0), PixelOf(*view->Picture(), view->ScrollOffset().x(), 0));
        // Zoomed out below the client the bars go and the offsets return to 0.
        view->SetZoom(0.25);
        QVERIFY(bar->isHidden());
        QCOMPARE(view->ScrollOffset().x(), 0);
        QCOMPARE(view->ScrollOffset().y(), 0);
    }

    void imageCommandsChangeTheShownPixels_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("flip") << int(ImageCommand::Flip);
        QTest::newRow("mirror") << int(ImageCommand::Mirror);
        QTest::newRow("rotate cw") << int(ImageCommand::Rotate90CW);
        QTest::newRow("rotate ccw") << int(ImageCommand::Rotate90CCW);
        QTest::newRow("grayscale") << int(ImageCommand::GrayScale);
        QTest::newRow("invert") << int(ImageCommand::Invert);
        QTest::newRow("sharpen") << int(ImageCommand::Sharpen);
        QTest::newRow("smooth") << int(ImageCommand::Smooth);
        QTest::newRow("emboss") << int(ImageCommand::Emboss);
    }

    void imageCommandsChangeTheShownPixels()
    {
        QFETCH(int, command);
        // A 6 by 4 picture at zoom 1 in a 100 by 100 view: every picture pixel is one window
        // pixel, with background to the right and below.
        const int w = 6, h = 4;
        QVERIFY(WritePicture(Path("small.bmp"), w, h, PICTURE_TYPE_BMP));
        CImageView* view = Open(Path("small.bmp"), QSize(100, 100));
        QVERIFY(view->Apply(ImageCommand(command)));

        // What a user sees, pixel by pixel, from the original's pixels.
        const auto original = [&](int x, int top) { return Rgb(ColourAt(x, top)); };
        const auto gray = [](QRgb c) {
            // Luminance with weights 299, 587 and 114 per thousand; the grey result may differ
            // from it by 2 levels at most.
            const int v = (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
            return v;
        };
        // Stays empty for grey scale and the three filters, which are checked further down by
        // other means.
        std::function<QRgb(int, int)> expected;
        QSize size(w, h);
        switch (ImageCommand(command)) {
        case ImageCommand::Flip: expected = [&](int x, int t) { return original(x, h - 1 - t); }; break;
        case ImageCommand::Mirror: expected = [&](int x, int t) { return original(w - 1 - x, t); }; break;
        case ImageCommand::Rotate90CW:
            size = QSize(h, w);
            // A clockwise turn swaps width and height, and the new top-left comes from the old
            // bottom-left: expected(0, 0) is original(0, 3).
            expected = [&](int x, int t) { return original(t, h - 1 - x); };
            break;
        case ImageCommand::Rotate90CCW:
            size = QSize(h, w);
            // A counter-clockwise turn puts the old top-right at the new top-left: expected(0, 0)
            // is original(5, 0).
            expected = [&](int x, int t) { return original(w - 1 - t, x); };
            break;
        case ImageCommand::Invert:
            expected = [&](int x, int t) {
                const QRgb c = original(x, t);
                return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
            };
            break;
        default: break;
        }
        const QImage shown = Shown(view);
        QCOMPARE(QSize(view->ImageSize().width(), view->ImageSize().height()), size);
        for (int t = 0; t < size.height(); ++t) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb s = shown.pixel(x, t);
                if (expected) {
                    QCOMPARE(s, expected(x, t));
                } else if (ImageCommand(command) == ImageCommand::GrayScale) {
                    QCOMPARE(qRed(s), qGreen(s));
                    QCOMPARE(qGreen(s), qBlue(s));
                    QVERIFY(std::abs(qRed(s) - gray(original(x, t))) <= 2);
                } else {
                    // The filters: what the picture library makes of the same picture.
                    QCOMPARE(s, PixelOf(*view->Picture(), x, t));
                }
            }
        }
        // Without this check a filter that changed nothing would pass the comparison above.
        if (!expected && ImageCommand(command) != ImageCommand::GrayScale) {
            // A filter changes the picture.
            bool changed = false;
            for (int t = 0; t < h; ++t)
                for (int x = 0; x < w; ++x)
                    changed |= shown.pixel(x, t) != original(x, t);
            QVERIFY(changed);
        }
        // The column just right of the possibly turned picture must be background.
        QCOMPARE(shown.pixel(size.width(), 0), kGrey);
    }

    void aQuarterTurnShowsTheTurnedSize()
    {
        // 300 by 120 in a 250 by 200 frame: too wide but not too tall, so only the horizontal bar
        // shows.
        QVERIFY(WritePicture(Path("turn.bmp"), 300, 120, PICTURE_TYPE_BMP));
        CImageView* view = Open(Path("turn.bmp"), QSize(250, 200));
        QVERIFY(!view->HorizontalBar()->isHidden());
        QVERIFY(view->VerticalBar()->isHidden());
        QSignalSpy spy(view, &CImageView::sizeTextChanged);
        QVERIFY(view->Apply(ImageCommand::Rotate90CW));
        QCOMPARE(view->ImageSize().width(), 120);
        QCOMPARE(view->ImageSize().height(), 300);
        QCOMPARE(view->SizeText(), QStringLiteral("120X300"));
        // The turn emits exactly one size change, carrying the new text.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("120X300"));
        QVERIFY(view->HorizontalBar()->isHidden());
        QVERIFY(!view->VerticalBar()->isHidden());
        // Turned to 120 by 300, the picture is narrower than the client but taller, so only the
        // vertical bar remains, with maximum 300 - 200 = 100.
        QCOMPARE(view->VerticalBar()->maximum(), 300 - 200);
        const QImage shown = Shown(view);
        // (119, 199) is the last column and last visible row of the turned picture; 121 lies
        // beyond its width.
        QCOMPARE(shown.pixel(119, 199), PixelOf(*view->Picture(), 119, 199));
        QCOMPARE(shown.pixel(121, 10), kGrey);
    }

    void undoBringsBackThePictureAsOpenedAndRedoLeavesIt()
    {
        QVERIFY(WritePicture(Path("undo.bmp"), 8, 5, PICTURE_TYPE_BMP));
        CImageView* view = Open(Path("undo.bmp"), QSize(100, 100));
        QVERIFY(view->Apply(ImageCommand::Rotate90CCW));
        QVERIFY(view->Apply(ImageCommand::Sharpen));
        QCOMPARE(view->SizeText(), QStringLiteral("5X8"));
        // One undo after two commands returns to the picture as opened, both size and pixels, not
        // just one step back.
        view->UndoRedo(true);
        QCOMPARE(view->SizeText(), QStringLiteral("8X5"));
        QCOMPARE(QSize(view->ImageSize().width(), view->ImageSize().height()), QSize(8, 5));
        const auto asOpened = [&] {
            const QImage shown = Shown(view);
            for (int t = 0; t < 5; ++t)
                for (int x = 0; x < 8; ++x)
                    if (shown.pixel(x, t) != Rgb(ColourAt(x, t)))
                        return false;
            // Background just past the right and bottom edges proves the shown size is 8 by 5
            // again.
            return shown.pixel(8, 0) == kGrey && shown.pixel(0, 5) == kGrey;
        };
        QVERIFY(asOpened());
        // A second undo leaves the opened picture as it is.
        view->UndoRedo(true);
        QVERIFY(asOpened());
        QVERIFY(view->Apply(ImageCommand::Invert));
        // Inversion undone by applying it again would bring back the original colour, so the
        // inverted pixel shows that redo kept the inverted picture without re-applying.
        view->UndoRedo(false);
        // Redo never re-applies a picture operation.
        QCOMPARE(Shown(view).pixel(0, 0), qRgb(255 - qRed(Rgb(ColourAt(0, 0))),
                                                255 - qGreen(Rgb(ColourAt(0, 0))),
                                                255 - qBlue(Rgb(ColourAt(0, 0)))));
        view->UndoRedo(true);
        QVERIFY(asOpened());
    }

    void savesAtTheDisplayedZoomWholeAndUncropped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("type");
        QTest::newRow("BMP") << "out.BMP" << uint(PICTURE_TYPE_BMP);
        QTest::newRow("jpg") << "out.jpg" << uint(PICTURE_TYPE_JPG);
    }

    void savesAtTheDisplayedZoomWholeAndUncropped()
    {
        QFETCH(QString, name);
        QFETCH(uint, type);
        // At zoom 1.5 the 640 by 480 picture shows as 960 by 720, far larger than the 300 by 200
        // view.
        QVERIFY(WritePicture(Path("s.bmp"), 640, 480, PICTURE_TYPE_BMP));
        g_zoom = 1.5;
        CImageView* view = Open(Path("s.bmp"), QSize(300, 200));
        // Scrolled away from the corner: the file is still the whole picture.
        ClickBar(view->HorizontalBar(), QStyle::SC_ScrollBarAddPage);
        QVERIFY(view->ScrollOffset().x() > 0);
        QVERIFY(view->SaveWithMeasurements(Path(name)));
        // Loads the written file in the expected format, so a wrong format or an unreadable file
        // fails IsValid.
        CPicture saved(QFile::encodeName(Path(name)).constData(), type);
        QVERIFY(saved.IsValid());
        QCOMPARE(saved.GetWidth(), 960);
        QCOMPARE(saved.GetHeight(), 720);
        QCOMPARE(saved.GetBpp(), uint16_t(24));
        // File pixel (x, y) shows a picture pixel of the span it covers, [x / 1.5, (x + 1) / 1.5).
        const int tolerance = type == PICTURE_TYPE_JPG ? 24 : 0;
        const auto near = [tolerance](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= tolerance
                   && std::abs(qGreen(a) - qGreen(b)) <= tolerance
                   && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
        };
        for (const QPoint p : {QPoint(1, 1), QPoint(4, 7), QPoint(959, 719), QPoint(480, 301),
                               QPoint(0, 0), QPoint(958, 3)}) {
            const QRgb got = PixelOf(saved, p.x(), p.y());
            bool found = false;
            // Same span rule as the painting test: (959, 719) accepts only picture pixel (639,
            // 479), while (1, 1) accepts px and py of 0 or 1.
            for (int py = int(p.y() / 1.5); py < std::ceil((p.y() + 1) / 1.5); ++py)
                for (int px = int(p.x() / 1.5); px < std::ceil((p.x() + 1) / 1.5); ++px)
                    found |= near(got, PixelOf(*view->Picture(), px, py));
            QVERIFY2(found, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
    }

    void saveRefusesOtherEndingsAndKeepsTheOldFile()
    {
        QVERIFY(WritePicture(Path("k.bmp"), 64, 48, PICTURE_TYPE_BMP));
        CImageView* view = Open(Path("k.bmp"), QSize(100, 100));
        // Only BMP and JPEG endings are saved; other endings fail and create no file.
        QVERIFY(!view->SaveWithMeasurements(Path("k.png")));
        QVERIFY(!QFile::exists(Path("k.png")));

        // A read-only folder: nothing written, the old file whole.
        const QString folder = Path("readonly");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/old.bmp");
        QVERIFY(WritePicture(target, 10, 10, PICTURE_TYPE_BMP));
        const QByteArray before = ReadAll(target);
        // The owner can list and enter the folder but not write to it.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        bool savedReadOnly = true;
        {
            PermissionChecksOn checks;
            savedReadOnly = view->SaveWithMeasurements(target);
        }
        QVERIFY(!savedReadOnly);
        // Write permission is restored so the file can be compared and the temporary folder can be
        // removed later.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
        QCOMPARE(ReadAll(target), before);
        // The folder still holds only the old file, so a failed save leaves nothing else behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.bmp")});

        // A full disk: writes beyond a file size limit fail like writes to a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // At zoom 1 a 64 by 48 picture at 24 bits alone needs 9216 bytes, more than the 4096-byte
        // limit, so the write must fail partway.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = view->SaveWithMeasurements(target);
        // The old limit is restored before any check can fail and return.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        QVERIFY(!saved);
        QCOMPARE(ReadAll(target), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.bmp")});
    }
};

// Supplies main, creates the application and runs each private slot in turn, with initTestCase
// first and cleanup after each test.
QTEST_MAIN(ImageViewTest)
#include "image_view_test.moc"

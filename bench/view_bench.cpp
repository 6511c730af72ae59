// The picture view's speed against yardsticks measured in the same process, run alternately
// (the order swapped every repetition); each figure is the median ratio with its range.
//  - Opening a 2560 x 1920 JPEG (the view's Create, then its first paint, finished) against one
//    decode of the same file by the picture library.
//  - Painting the whole view (client 1600 x 1000) at zoom 2 with 50 stored measurements against
//    one plain QPainter::drawImage of the visible part of the same picture at the same zoom.
//  - The same paint of a 2560 x 1920 picture against that of a 1280 x 960 one: the cost follows
//    the visible area, not the picture.
#include "image/picture.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"
#include "settings/measure_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRepetitions = 31;
const QSize kClient(1600, 1000);

// A deterministic picture with smooth areas, edges and noise, like a microscope photo.
std::unique_ptr<CPicture> MakePicture(int width, int height)
{
    auto p = std::make_unique<CPicture>();
    p->Create(uint32_t(width), uint32_t(height), 24, PICTURE_TYPE_BMP);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p->GetBits(uint32_t(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            const int ring = ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2))
                             / 4096 % 64;
            row[3 * x + 0] = uint8_t(std::clamp(x / 10 + noise, 0, 255));
            row[3 * x + 1] = uint8_t(std::clamp(y / 8 + ring + noise, 0, 255));
            row[3 * x + 2] = uint8_t(std::clamp(((x ^ y) & 0xFF) / 2 + 64 + noise, 0, 255));
        }
    }
    return p;
}

// 50 measurements of every kind spread over the picture, with two label lines each.
void StoreMeasurements(int width, int height)
{
    g_measurements.Clear();
    MeasureSettings look;
    for (int i = 0; i < 50; ++i) {
        const int x = (i * 397) % (width - 200) + 50;
        const int y = (i * 211) % (height - 200) + 50;
        QList<QPoint> points = {{x, y}, {x + 120, y + 40}, {x + 60, y + 110}, {x + 10, y + 90}};
        QStringList labels = {QStringLiteral("L:%1.234mm").arg(i), QStringLiteral("A:12.5mm2")};
        g_measurements.Append(MakeMeasureItem(i % 10 + 1, points, labels, look));
    }
}

// A widget that paints what the yardstick paints: the visible part of an image at a zoom, in
// one drawImage.
class PlainPaint : public QWidget {
public:
    QImage image;
    QPoint scroll;
    double zoom = 2.0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF source(scroll, QSizeF(width() / zoom, height() / zoom));
        painter.drawImage(QRectF(0, 0, width(), height()), image, source);
    }
};

double Time(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed());
}

struct Figure {
    double median, low, high, ours, yardstick;
};

// Runs ours and yardstick alternately; the ratio per repetition.
Figure Compare(const std::function<void()>& ours, const std::function<void()>& yardstick)
{
    ours();
    yardstick();
    std::vector<double> ratios, a, b;
    for (int i = 0; i < kRepetitions; ++i) {
        double o = 0, y = 0;
        if (i % 2 == 0) {
            y = Time(yardstick);
            o = Time(ours);
        } else {
            o = Time(ours);
            y = Time(yardstick);
        }
        a.push_back(o);
        b.push_back(y);
        ratios.push_back(o / y);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {median(ratios), *low, *high, median(a) / 1e6, median(b) / 1e6};
}

void Print(const char* name, const Figure& f, double goal, const char* oursName,
           const char* yardName)
{
    std::printf("%s: %s %.2f ms, %s %.2f ms; ratio median %.2f, range %.2f to %.2f, goal %.1f %s\n",
                name, oursName, f.ours, yardName, f.yardstick, f.median, f.low, f.high, goal,
                f.median <= goal ? "ok" : "OVER");
}

// A shown view of the client size over the picture at path, at zoom, scrolled to the middle.
std::unique_ptr<CImageView> OpenView(QWidget& parent, const QString& path)
{
    auto view = std::make_unique<CImageView>();
    view->SetPath(path);
    view->SetFrameSize(kClient);
    if (!view->Create(&parent))
        return nullptr;
    view->show();
    return view;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    const QString bigBmp = dir.filePath(QStringLiteral("big.bmp"));
    const QString small = dir.filePath(QStringLiteral("small.bmp"));
    {
        auto picture = MakePicture(2560, 1920);
        if (!picture->Save(QFile::encodeName(big).constData(), PICTURE_TYPE_JPG)
            || !picture->Save(QFile::encodeName(bigBmp).constData(), PICTURE_TYPE_BMP)
            || !MakePicture(1280, 960)->Save(QFile::encodeName(small).constData(),
                                             PICTURE_TYPE_BMP)) {
            std::fprintf(stderr, "cannot write the pictures\n");
            return 2;
        }
    }
    // Each painted widget in a window of its own, so that none covers another.
    QWidget parent, paintParent, plainParent, smallParent;
    for (QWidget* window : {&parent, &paintParent, &plainParent, &smallParent}) {
        window->resize(kClient + QSize(20, 20));
        window->show();
    }
    QCoreApplication::processEvents();

    // 1. Opening.
    const QByteArray bigName = QFile::encodeName(big);
    const Figure open = Compare(
        [&] {
            auto view = OpenView(parent, big);
            view->repaint();
        },
        [&] {
            CPicture picture(bigName.constData(), PICTURE_TYPE_JPG);
            if (!picture.IsValid())
                std::abort();
        });

    // 2. Painting at zoom 2 with 50 measurements, against one drawImage of the visible part.
    g_zoom = 2.0;
    auto view = OpenView(paintParent, bigBmp);
    StoreMeasurements(2560, 1920);
    view->SetZoom(2.0);
    view->HorizontalBar()->setValue(1200);
    view->VerticalBar()->setValue(900);
    PlainPaint plain;
    plain.setParent(&plainParent);
    plain.resize(view->ClientSize());
    plain.image = view->Document().Image();
    plain.scroll = view->ScrollOffset();
    plain.show();
    QCoreApplication::processEvents();
    // The client area is what the view paints; its scroll bars repaint only when they move.
    const QRect client(QPoint(0, 0), view->ClientSize());
    const Figure paint = Compare([&] { view->repaint(client); }, [&] { plain.repaint(); });

    // 3. The same paint of a picture of a quarter of the area.
    auto smallView = OpenView(smallParent, small);
    smallView->SetZoom(2.0);
    smallView->HorizontalBar()->setValue(600);
    smallView->VerticalBar()->setValue(450);
    QCoreApplication::processEvents();
    const Figure area = Compare([&] { view->repaint(client); },
                                [&] { smallView->repaint(QRect(QPoint(0, 0), smallView->ClientSize())); });
    g_measurements.Clear();

    std::printf("picture view, %d repetitions each, client %dx%d\n", kRepetitions,
                kClient.width(), kClient.height());
    Print("Open 2560x1920 JPEG", open, 1.5, "Create + first paint", "one decode");
    Print("Paint at zoom 2, 50 measurements", paint, 2.0, "view", "one drawImage");
    Print("Paint 2560x1920 vs 1280x960", area, 1.3, "2560x1920", "1280x960");
    return 0;
}

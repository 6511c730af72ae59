// A mouse move during a measurement (a rubber band following the mouse, or a label following it)
// with 50 stored measurements, at zoom 2 in a 1600 x 1000 view, on a 2560 x 1920 picture against
// the same on a 640 x 480 one, in the same process. Each figure is the cost of one move until
// its repaint is done; the two pictures run alternately, the order swapped every repetition, and
// the result is the median ratio with its range.
#include "image/picture.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/measure_tool.h"
#include "settings/measure_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMoves = 60;
constexpr int kRepetitions = 15;
constexpr double kGoal = 1.2;

bool WritePicture(const QString& path, int width, int height)
{
    CPicture picture;
    if (!picture.Create(uint32_t(width), uint32_t(height), 24, PICTURE_TYPE_BMP))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, y, RgbQuad{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 0});
    return picture.Save(QFile::encodeName(path).constData(), PICTURE_TYPE_BMP);
}

void Send(QWidget* view, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    QMouseEvent event(type, QPointF(p), view->mapToGlobal(QPointF(p)), button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// One open picture in a 1600 x 1000 view at zoom 2 with 50 measurements spread over the part
// on screen, and the line tool started (band) or its label following the mouse (label).
struct Scene {
    std::unique_ptr<QWidget> host;
    CImageView* view = nullptr;

    bool Open(const QString& path, bool label)
    {
        host = std::make_unique<QWidget>();
        host->resize(1600, 1000);
        view = new CImageView;
        view->SetPath(path);
        view->SetFrameSize(QSize(1600, 1000));
        if (!view->Create(host.get()))
            return false;
        view->SetZoom(2.0);
        view->SetMagnification(60);
        host->show();
        g_measurements.Clear();
        for (int i = 0; i < 50; ++i) {
            const QPoint a(10 + (i % 10) * 30, 10 + (i / 10) * 40);
            g_measurements.Append(MakeMeasureItem(kMeasureLine, {a, a + QPoint(25, 5), a + QPoint(5, 10)},
                                                  {QStringLiteral("L:1.234mm")}, g_settings));
        }
        view->SelectTool(kMeasureLine);
        Send(view, QEvent::MouseButtonPress, QPoint(700, 400), Qt::LeftButton);
        if (label)
            Send(view, QEvent::MouseButtonPress, QPoint(900, 500), Qt::LeftButton);
        QApplication::processEvents();
        return true;
    }

    // Milliseconds per move, each move followed by its repaint.
    double Moves()
    {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMoves; ++i) {
            Send(view, QEvent::MouseMove, QPoint(800 + (i % 7) * 9, 450 + (i % 5) * 7),
                 Qt::NoButton);
            QApplication::processEvents();
        }
        return double(timer.nsecsElapsed()) / 1e6 / kMoves;
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.bmp"));
    const QString small = dir.filePath(QStringLiteral("small.bmp"));
    if (!WritePicture(big, 2560, 1920) || !WritePicture(small, 640, 480)) {
        std::fprintf(stderr, "tool_move_bench: cannot write the pictures\n");
        return 1;
    }
    std::printf("%-36s %9s %9s %7s %15s %6s\n", "mouse move, zoom 2, 1600x1000", "2560 ms",
                "640 ms", "ratio", "range", "goal");
    for (const bool label : {false, true}) {
        std::vector<double> ratios, bigTimes, smallTimes;
        for (int r = 0; r < kRepetitions; ++r) {
            double times[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const bool isBig = (k == 0) == (r % 2 == 0);
                Scene scene;
                if (!scene.Open(isBig ? big : small, label))
                    return 1;
                scene.Moves();  // warm-up
                times[isBig ? 0 : 1] = scene.Moves();
            }
            bigTimes.push_back(times[0]);
            smallTimes.push_back(times[1]);
            ratios.push_back(times[0] / times[1]);
        }
        const double ratio = Median(ratios);
        std::printf("%-36s %9.3f %9.3f %7.2f %7.2f..%-6.2f %6.2f %s\n",
                    label ? "label following the mouse" : "rubber band following the mouse",
                    Median(bigTimes), Median(smallTimes), ratio,
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), kGoal,
                    ratio <= kGoal ? "ok" : "OVER");
    }
    g_measurements.Clear();
    return 0;
}

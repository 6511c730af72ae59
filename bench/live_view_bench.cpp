// The live view of a Motion-JPEG camera: a videotestsrc ! jpegenc test camera (the encoder runs
// in this process, a cost a real camera does not add) streams at 30 frames per second for 10 s
// through CLiveCamera (capsfilter ! jpegdec ! videoconvert ! appsink) into a CLiveView of the
// main window's view size, 1730 x 991, shown on the offscreen platform; each FrameReady hands the
// newest frame to the view as the camera feature does, and the view paints it scaled to fit.
// Figures per source size: the share of the source's frames that were painted (each frame
// counted once however often it is painted), median and range over a few runs (goal at least
// 98 %); the frames painted per frame due at the mode's rate in the same time (a source that
// falls behind on a busy machine makes fewer frames); and the median time of one paint.
// Usage: live_view_bench [RUNS]
#include "camera/live_camera.h"
#include "camera/ui/cliveview.h"
#include "tests/test_camera/test_pattern_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

constexpr int kViewMs = 10000;
constexpr double kGoal = 0.98;
const QSize kViewSize(1730, 991);
const CameraMode kModes[] = {{1280, 720, 30, 1}, {1920, 1080, 30, 1}};

// The live view, counting the distinct frames it painted and timing its paints.
class CCountingLiveView : public CLiveView {
public:
    quint64 painted = 0;
    std::vector<double> paintMs;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QElapsedTimer timer;
        timer.start();
        CLiveView::paintEvent(event);
        paintMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!Frame().isNull() && Frame().cacheKey() != m_lastKey) {
            m_lastKey = Frame().cacheKey();
            ++painted;
        }
    }

private:
    qint64 m_lastKey = 0;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One run: the share of the source's frames the view painted; the share of the frames due
// at the mode's rate goes to *dueShare and the paints' times are added to *paintMs.
double ViewRun(CTestPatternSource& source, const CameraDevice& device, const CameraMode& mode,
               double* dueShare, std::vector<double>* paintMs)
{
    CCountingLiveView view;
    view.resize(kViewSize);
    view.show();
    CLiveCamera camera(source);
    QObject::connect(&camera, &CLiveCamera::FrameReady, &view,
                     [&] { view.SetFrame(camera.LatestFrame()); });
    // Counted from before the start, so the frames made while the pipeline starts count too.
    const quint64 before = source.FramesProduced(device.id);
    QString reason;
    if (!camera.Start(device, mode, &reason)) {
        std::fprintf(stderr, "the live view does not start: %s\n", qPrintable(reason));
        return 0;
    }
    QEventLoop loop;
    QTimer::singleShot(kViewMs, &loop, &QEventLoop::quit);
    loop.exec();
    const quint64 produced = source.FramesProduced(device.id) - before;
    const quint64 received = camera.FramesReceived();
    camera.Stop();
    // What arrived before the stop is still painted.
    QApplication::processEvents();
    std::printf("    run: %llu of %llu frames painted, %llu received\n",
                static_cast<unsigned long long>(view.painted),
                static_cast<unsigned long long>(produced),
                static_cast<unsigned long long>(received));
    paintMs->insert(paintMs->end(), view.paintMs.begin(), view.paintMs.end());
    const double due =
        double(kViewMs) / 1000 * mode.fpsNumerator / std::max(1, mode.fpsDenominator);
    *dueShare = double(view.painted) / due;
    return produced == 0 ? 0 : double(view.painted) / double(produced);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    CTestPatternSource source;
    if (!source.Start()) {
        std::fprintf(stderr, "GStreamer does not start\n");
        return 2;
    }
    const std::vector<CameraMode> modes(std::begin(kModes), std::end(kModes));
    const QString id = source.AddDevice("Bench camera", modes, "smpte", TestDeviceKind::Jpeg);
    CameraDevice device;
    for (const CameraDevice& d : source.Devices())
        if (d.id == id)
            device = d;

    std::printf("Live view of a Motion-JPEG camera painted at %d x %d, %d s per run:\n",
                kViewSize.width(), kViewSize.height(), kViewMs / 1000);
    for (const CameraMode& mode : kModes) {
        std::printf("  %d x %d at %d fps:\n", mode.width, mode.height,
                    mode.fpsNumerator / std::max(1, mode.fpsDenominator));
        std::vector<double> shares, dueShares, paintMs;
        for (int run = 0; run < runs; ++run) {
            double dueShare = 0;
            shares.push_back(ViewRun(source, device, mode, &dueShare, &paintMs));
            dueShares.push_back(dueShare);
        }
        const double share = Median(shares);
        std::printf("    painted / produced: median %.1f %%, range %.1f to %.1f %%, goal at least "
                    "%.0f %% %s\n",
                    100 * share, 100 * *std::min_element(shares.begin(), shares.end()),
                    100 * *std::max_element(shares.begin(), shares.end()), 100 * kGoal,
                    share >= kGoal ? "ok" : "UNDER");
        std::printf("    painted / due at the mode's rate: median %.1f %%, range %.1f to %.1f %%; "
                    "one paint %.2f ms (median of %zu)\n",
                    100 * Median(dueShares),
                    100 * *std::min_element(dueShares.begin(), dueShares.end()),
                    100 * *std::max_element(dueShares.begin(), dueShares.end()), Median(paintMs),
                    paintMs.size());
    }
    return 0;
}

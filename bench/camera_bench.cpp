// Live camera figures, measured in one process on a videotestsrc camera:
// 1. Live view of a 1280 x 720, 30 frames per second live source for 10 s through CLiveCamera,
//    each FrameReady's frame scaled to 960 x 540 as the view paints it: frames consumed per
//    frame the source produced, median and range over a few runs (goal at least 98 %).
// 2. CaptureStill of a 1280 x 720 frame against one JPEG encode of the same frame by the picture
//    library (quality 90, to memory), run alternately with the order swapped every repetition:
//    median ratio and range (goal at most 1.5).
#include "camera/capture_still.h"
#include "camera/live_camera.h"
#include "image/mem_stream.h"
#include "image/picture.h"
#include "image/picture_qt.h"
#include "tests/test_camera/test_pattern_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kViewRuns = 3;
constexpr int kViewMs = 10000;
constexpr int kCaptureRepetitions = 31;
constexpr double kViewGoal = 0.98;
constexpr double kCaptureGoal = 1.5;
const CameraMode kMode{1280, 720, 30, 1};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One live view run: the share of the source's frames the consumer scaled.
double ViewShare(CTestPatternSource& source, const CameraDevice& device, QImage* lastFrame)
{
    CLiveCamera camera(source);
    quint64 consumed = 0;
    QImage painted;
    QObject::connect(&camera, &CLiveCamera::FrameReady, [&] {
        const QImage frame = camera.LatestFrame();
        if (frame.isNull())
            return;
        painted = frame.scaled(960, 540, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ++consumed;
    });
    const quint64 before = source.FramesProduced(device.id);
    QString reason;
    if (!camera.Start(device, kMode, &reason)) {
        std::fprintf(stderr, "the live view does not start: %s\n", qPrintable(reason));
        return 0;
    }
    QEventLoop loop;
    QTimer::singleShot(kViewMs, &loop, &QEventLoop::quit);
    loop.exec();
    const quint64 produced = source.FramesProduced(device.id) - before;
    *lastFrame = camera.LatestFrame();
    camera.Stop();
    std::printf("  run: %llu of %llu frames consumed, %llu received\n",
                static_cast<unsigned long long>(consumed), static_cast<unsigned long long>(produced),
                static_cast<unsigned long long>(camera.FramesReceived()));
    return produced == 0 ? 0 : double(consumed) / double(produced);
}

qint64 TimeCapture(const QImage& frame, const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    QString saved;
    if (CaptureStill(frame, folder, &saved) != CaptureResult::Saved)
        std::fprintf(stderr, "capture failed\n");
    const qint64 elapsed = timer.nsecsElapsed();
    QFile::remove(saved);
    return elapsed;
}

qint64 TimeEncode(CPicture& picture)
{
    QElapsedTimer timer;
    timer.start();
    CMemStream stream;
    if (!picture.Encode(&stream, PICTURE_TYPE_JPG))
        std::fprintf(stderr, "encode failed\n");
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CTestPatternSource source;
    if (!source.Start()) {
        std::fprintf(stderr, "GStreamer does not start\n");
        return 2;
    }
    source.AddDevice("Bench camera", {kMode}, "smpte");
    const CameraDevice device = source.Devices().front();

    std::printf("Live view, 1280 x 720 at 30 fps for %d s, frames scaled to 960 x 540:\n",
                kViewMs / 1000);
    std::vector<double> shares;
    QImage frame;
    for (int run = 0; run < kViewRuns; ++run)
        shares.push_back(ViewShare(source, device, &frame));
    const double share = Median(shares);
    std::printf("  consumed / produced: median %.1f %%, range %.1f to %.1f %%, goal at least %.0f %% %s\n",
                100 * share, 100 * *std::min_element(shares.begin(), shares.end()),
                100 * *std::max_element(shares.begin(), shares.end()), 100 * kViewGoal,
                share >= kViewGoal ? "ok" : "UNDER");

    if (frame.isNull()) {
        std::fprintf(stderr, "no frame to capture\n");
        return 2;
    }
    QTemporaryDir dir;
    CPicture picture;
    if (!dir.isValid() || !CreateFromHBITMAP(picture, frame)) {
        std::fprintf(stderr, "cannot prepare the capture\n");
        return 2;
    }
    picture.SetJpegQuality(90.0f);
    std::vector<double> ratios, ours, yardstick;
    TimeCapture(frame, dir.path());   // warm-up
    TimeEncode(picture);
    for (int i = 0; i < kCaptureRepetitions; ++i) {
        qint64 capture, encode;
        if (i % 2 == 0) {
            capture = TimeCapture(frame, dir.path());
            encode = TimeEncode(picture);
        } else {
            encode = TimeEncode(picture);
            capture = TimeCapture(frame, dir.path());
        }
        ours.push_back(double(capture));
        yardstick.push_back(double(encode));
        ratios.push_back(double(capture) / double(encode));
    }
    const double ratio = Median(ratios);
    std::printf("Capture of a 1280 x 720 frame: CaptureStill %.2f ms, JPEG encode to memory %.2f ms "
                "(medians of %d)\n",
                Median(ours) / 1e6, Median(yardstick) / 1e6, kCaptureRepetitions);
    std::printf("  ratio median %.2f, range %.2f to %.2f, goal at most %.1f %s\n", ratio,
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), kCaptureGoal,
                ratio <= kCaptureGoal ? "ok" : "OVER");
    return 0;
}

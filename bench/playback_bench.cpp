// Clip playback figures, measured in one process on clips the bench makes itself:
// 1. ReadFirstFrame of a 640 x 480 Motion-JPEG AVI against a bare uridecodebin -> appsink
//    pipeline pulling the same first frame (the yardstick), run alternately with the order
//    swapped every repetition: median ratio and range (goal at most 1.3).
// 2. Playing a 640 x 480, 30 frames per second Motion-JPEG clip of 10 s into the video frame:
//    the share of its 300 frames painted, median and range over a few plays (goal 98 %).
#include "playback/clip_player.h"
#include "playback/first_frame.h"
#include "playback/ui/video_frame.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFrameRepetitions = 31;
constexpr int kPlays = 3;
constexpr int kClipFrames = 300;
constexpr double kFrameGoal = 1.3;
constexpr double kPaintGoal = 0.98;

bool RunPipeline(const std::string& description)
{
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (pipeline == nullptr)
        return false;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return done;
}

bool MakeClip(const QString& path, int frames)
{
    return RunPipeline("videotestsrc pattern=smpte horizontal-speed=4 num-buffers="
                       + std::to_string(frames)
                       + " ! video/x-raw,format=I420,width=640,height=480,framerate=30/1"
                         " ! jpegenc quality=85 ! avimux ! filesink location=\""
                       + QFile::encodeName(path).toStdString() + "\"");
}

// The yardstick: the first decoded frame, in the decoder's own format, nothing else.
bool PullFirstFrame(const std::string& uri)
{
    GstElement* pipeline = gst_parse_launch(
        ("uridecodebin uri=\"" + uri + "\" ! appsink name=sink sync=false").c_str(), nullptr);
    if (pipeline == nullptr)
        return false;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 10 * GST_SECOND);
    const bool pulled = sample != nullptr && gst_sample_get_buffer(sample) != nullptr;
    if (sample != nullptr)
        gst_sample_unref(sample);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return pulled;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The video frame, counting the new frames it paints.
class CountingFrame : public CVideoFrame {
public:
    int painted = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        CVideoFrame::paintEvent(event);
        if (!Frame().isNull() && Frame().cacheKey() != m_last) {
            m_last = Frame().cacheKey();
            ++painted;
        }
    }

private:
    qint64 m_last = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    QTemporaryDir dir;
    const QString shortClip = dir.filePath("first frame.avi");
    const QString longClip = dir.filePath("ten seconds.avi");
    if (!dir.isValid() || !MakeClip(shortClip, 30) || !MakeClip(longClip, kClipFrames)) {
        std::fprintf(stderr, "cannot make the clips\n");
        return 2;
    }
    gchar* uriText = gst_filename_to_uri(QFile::encodeName(shortClip).constData(), nullptr);
    const std::string uri = uriText;
    g_free(uriText);

    // 1. The first frame.
    std::vector<uint8_t> dib;
    bool ok = true;
    const auto ours = [&] { ok = ReadFirstFrame(shortClip, dib) == 0 && ok; };
    const auto yardstick = [&] { ok = PullFirstFrame(uri) && ok; };
    const auto time = [](const auto& run) {
        QElapsedTimer timer;
        timer.start();
        run();
        return static_cast<double>(timer.nsecsElapsed());
    };
    ours();
    yardstick();
    std::vector<double> ratios, oursTimes, yardTimes;
    for (int i = 0; i < kFrameRepetitions; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) {
            b = time(yardstick);
            a = time(ours);
        } else {
            a = time(ours);
            b = time(yardstick);
        }
        oursTimes.push_back(a);
        yardTimes.push_back(b);
        ratios.push_back(a / b);
    }
    if (!ok || dib.size() != 40 + 640 * 3 * 480) {
        std::fprintf(stderr, "the first frame was not read\n");
        return 2;
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    const double median = Median(ratios);
    std::printf("ReadFirstFrame 640x480 MJPEG: %.2f ms; uridecodebin->appsink: %.2f ms "
                "(medians of %d)\n",
                Median(oursTimes) / 1e6, Median(yardTimes) / 1e6, kFrameRepetitions);
    std::printf("  ratio median %.2f, range %.2f to %.2f, goal at most %.1f %s\n", median, *low,
                *high, kFrameGoal, median <= kFrameGoal ? "ok" : "OVER");

    // 2. Frames painted while playing.
    std::vector<double> shares;
    for (int play = 0; play < kPlays; ++play) {
        CountingFrame frame;
        frame.resize(640, 480);
        frame.show();
        // The loop ends at the clip's end (or error).
        QEventLoop loop;
        CMediaPlayer player;
        if (!player.CreateGraph() || !player.RenderFile(longClip)) {
            std::fprintf(stderr, "the clip does not play\n");
            return 2;
        }
        player.SetVideoWindow(&frame);
        QObject::connect(&player, &CMediaPlayer::playerEvent, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        player.NotifyEvents(true);
        QCoreApplication::processEvents();
        frame.painted = 0;   // the paused first picture is not part of the play
        player.Run();
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
        // Playing hands the prerolled first frame over again, so all 300 count.
        shares.push_back(static_cast<double>(frame.painted) / kClipFrames);
        player.SetVideoWindow(nullptr);
    }
    const auto [lowShare, highShare] = std::minmax_element(shares.begin(), shares.end());
    const double medianShare = Median(shares);
    std::printf("Playing 640x480 30 fps MJPEG for 10 s: %.1f %% of %d frames painted "
                "(median of %d plays, range %.1f to %.1f %%), goal at least %.0f %% %s\n",
                medianShare * 100, kClipFrames, kPlays, *lowShare * 100, *highShare * 100,
                kPaintGoal * 100, medianShare >= kPaintGoal ? "ok" : "UNDER");
    return 0;
}

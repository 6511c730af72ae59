/*
 * Builds small AVI clips by running GStreamer test-source pipelines into avimux and a file sink,
 * swaps a clip's codec code in its headers, and predicts the SMPTE test pattern's colour at any
 * pixel. Description turns a ClipSpec into pipeline text, which MakeClip launches and then waits
 * on until end of stream. SmpteColour and InsideSmpteBar cut the width into the same seven bars
 * and the height at two thirds, so a pixel that InsideSmpteBar accepts should show SmpteColour in
 * a decoded frame.
 */
#include "tests/playback/clip_fixtures.h"

#include <gst/gst.h>

#include <QByteArray>
#include <QFile>

#include <cstdlib>

namespace {

// Sound gets enough 800-sample buffers to outlast the video: 10 frames at 30 fps give sampleCount
// 8000 * 10 / 30 = 2666, and 2666 / 800 + 1 = 4 buffers. The location is quoted so that paths with
// spaces survive.
std::string Description(const ClipSpec& s, const QByteArray& location)
{
    const std::string size = "width=" + std::to_string(s.width) + ",height="
                             + std::to_string(s.height) + ",framerate=" + std::to_string(s.fps)
                             + "/1";
    const std::string sink = " ! filesink location=\"" + location.toStdString() + "\"";
    const std::string video = "videotestsrc pattern=smpte num-buffers=" + std::to_string(s.frames);
    const int sampleCount = 8000 * s.frames / s.fps;
    const std::string sound = "audiotestsrc num-buffers=" + std::to_string(sampleCount / 800 + 1)
                              + " samplesperbuffer=800 ! audio/x-raw,format=S16LE,rate=8000,"
                                "channels=1";
    switch (s.kind) {
    case ClipKind::Mjpeg:
    case ClipKind::NoFrames:
        return video + " ! video/x-raw,format=I420," + size + " ! jpegenc ! avimux" + sink;
    case ClipKind::MjpegWithSound:
        return video + " ! video/x-raw,format=I420," + size + " ! jpegenc ! queue ! mux. " + sound
               + " ! queue ! avimux name=mux" + sink;
    case ClipKind::RawBgr:
        return video + " ! video/x-raw,format=BGR," + size + " ! avimux" + sink;
    case ClipKind::SoundOnly:
        return sound + " ! avimux" + sink;
    }
    return {};
}

} // namespace

bool MakeClip(const QString& path, const ClipSpec& spec)
{
    gst_init(nullptr, nullptr);
    ClipSpec s = spec;
    if (s.kind == ClipKind::NoFrames)
        s.frames = 0;
    GError* error = nullptr;
    // A pipeline can come back together with a recoverable error, so both are freed before
    // failing.
    GstElement* pipeline = gst_parse_launch(Description(s, QFile::encodeName(path)).c_str(), &error);
    if (error != nullptr) {
        g_error_free(error);
        if (pipeline != nullptr)
            gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits at most 60 seconds. A timeout gives null, and only EOS, not an error message, counts
    // as a made clip.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool done = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return done;
}

bool CorruptCodec(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // Only the headers: the frames' own markers are left alone.
    const qsizetype movi = bytes.indexOf("movi");
    QByteArray head = bytes.left(movi < 0 ? bytes.size() : movi);
    if (!head.contains("MJPG"))
        return false;
    head.replace("MJPG", "QQQQ");
    // The swap keeps the length, so rewriting from offset 0 needs no truncation.
    bytes.replace(0, head.size(), head);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

namespace {

// videotestsrc's bars, left to right (white, yellow, cyan, green, magenta, red, blue), and
// the strip under them (blue, black, magenta, black, cyan, black, white).
constexpr Bgr kTopBars[7] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                             {255, 0, 255},   {0, 0, 255},   {255, 0, 0}};
constexpr Bgr kStrip[7] = {{255, 0, 0},   {0, 0, 0}, {255, 0, 255}, {0, 0, 0},
                           {255, 255, 0}, {0, 0, 0}, {255, 255, 255}};

} // namespace

Bgr SmpteColour(int x, int y, int width, int height)
{
    const int bar = x * 7 / width;
    return y < height * 2 / 3 ? kTopBars[bar] : kStrip[bar];
}

bool InsideSmpteBar(int x, int y, int width, int height, int margin)
{
    const int bar = x * 7 / width;
    // Bar edges are rounded up. For width 64, bar 1 gives left (64 + 6) / 7 = 10 and right (128 +
    // 6) / 7 - 1 = 18, which matches x * 7 / 64, since that turns to 2 at x = 19.
    const int left = (bar * width + 6) / 7, right = ((bar + 1) * width + 6) / 7 - 1;
    if (x < left + margin || x > right - margin)
        return false;
    const int split = height * 2 / 3, stripEnd = height * 3 / 4;
    if (y < split)
        return y < split - margin;
    return y >= split + margin && y < stripEnd - margin;
}

#include "playback/first_frame.h"

#include "platform/file_name.h"
#include "playback/frame_convert.h"
#include "playback/frame_dib.h"
#include "playback/gst_setup.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Raw layouts that go to the appsink as the decoder made them and are converted while being
// packed (frame_convert.h); any other reaches it through videoconvert as BGR.
constexpr const char* kDirectFormats =
    "{ BGR, I420, YV12, Y42B, Y444, Y41B, NV12, NV21, NV16, NV61, NV24, YUY2, YVYU, UYVY, "
    "RGB, BGRx, RGBx, xBGR, xRGB, BGRA, RGBA, ARGB, ABGR }";

// Whether caps are raw frames in system memory in one of kDirectFormats.
bool TakenDirectly(GstCaps* caps)
{
    if (caps == nullptr || !gst_caps_is_fixed(caps))
        return false;
    static GstCaps* const direct = gst_caps_from_string(
        (std::string("video/x-raw, format=(string)") + kDirectFormats).c_str());
    return gst_caps_is_subset(caps, direct);
}

// How long the reader waits for the clip to show its first picture.
constexpr std::chrono::seconds kPrerollWait{10};

struct Reader {
    GstElement* pipeline = nullptr;
    std::mutex mutex;
    std::condition_variable settled;   // signalled on the first frame, an error or the end
    bool videoSeen = false;            // a video pad has appeared (decoded or not)
    GstElement* appsink = nullptr;     // set when the first video stream is decoded and linked
    bool prerolled = false;            // the appsink holds the first frame
    bool failed = false;               // an error message came
    bool done = false;                 // the pipeline finished prerolling (maybe without video)
};

// Streaming thread: the appsink has its first frame.
GstFlowReturn OnPreroll(GstAppSink*, gpointer data)
{
    auto* reader = static_cast<Reader*>(data);
    std::lock_guard lock(reader->mutex);
    reader->prerolled = true;
    reader->settled.notify_all();
    return GST_FLOW_OK;
}

// Any thread: errors and the end of prerolling wake the reader; nothing stays on the bus.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* reader = static_cast<Reader*>(data);
    const bool error = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    const bool done = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE
                      && GST_MESSAGE_SRC(message) == GST_OBJECT(reader->pipeline);
    if (error || done) {
        std::lock_guard lock(reader->mutex);
        reader->failed = reader->failed || error;
        reader->done = reader->done || done;
        reader->settled.notify_all();
    }
    return DropMessage(message);
}

// Whether an element's pad has carried a segment downstream: a demuxer sends one before its
// first buffer, so one that did has data on its way even if its task has paused since.
bool HasSentData(GstElement* element)
{
    bool sent = false;
    GstIterator* pads = gst_element_iterate_src_pads(element);
    GValue pad = G_VALUE_INIT;
    while (!sent && gst_iterator_next(pads, &pad) == GST_ITERATOR_OK) {
        auto* srcPad = GST_PAD(g_value_get_object(&pad));
        if (GstEvent* segment = gst_pad_get_sticky_event(srcPad, GST_EVENT_SEGMENT, 0)) {
            gst_event_unref(segment);
            sent = true;
        }
        g_value_reset(&pad);
    }
    g_value_unset(&pad);
    gst_iterator_free(pads);
    return sent;
}

// Whether the element is decodebin's type finder, which pauses its own pull task once it has
// named the stream and before the demuxer behind it starts pulling through it.
bool IsTypeFinder(GstElement* element)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    return factory != nullptr
           && std::strcmp(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "typefind") == 0;
}

// Whether a streaming task inside bin has paused before sending anything, so no first frame
// will come: a demuxer that reads its file in pull mode pauses its task at an error or at the
// end of its data. decodebin drops the error of an element it is still starting, so the bus may
// never say so. Not counted: the type finder's own pause, and a demuxer that already sent its
// frames on (a short clip of large frames reaches its end long before the first is decoded).
bool StreamingStopped(GstElement* bin)
{
    bool stopped = false;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(bin));
    GValue element = G_VALUE_INIT;
    while (!stopped && gst_iterator_next(elements, &element) == GST_ITERATOR_OK) {
        auto* child = GST_ELEMENT(g_value_get_object(&element));
        bool paused = false;
        GstIterator* pads = gst_element_iterate_sink_pads(child);
        GValue pad = G_VALUE_INIT;
        while (!paused && gst_iterator_next(pads, &pad) == GST_ITERATOR_OK) {
            auto* sinkPad = GST_PAD(g_value_get_object(&pad));
            paused = GST_PAD_MODE(sinkPad) == GST_PAD_MODE_PULL
                     && gst_pad_get_task_state(sinkPad) == GST_TASK_PAUSED;
            g_value_reset(&pad);
        }
        g_value_unset(&pad);
        gst_iterator_free(pads);
        stopped = paused && !IsTypeFinder(child) && !HasSentData(child);
        g_value_reset(&element);
    }
    g_value_unset(&element);
    gst_iterator_free(elements);
    return stopped;
}

// Links src into a new chain of elements (first to last) added to the pipeline.
bool LinkChain(GstElement* pipeline, GstPad* src, std::initializer_list<GstElement*> chain)
{
    for (GstElement* element : chain) {
        if (element == nullptr) {
            for (GstElement* other : chain)
                if (other != nullptr)
                    gst_object_unref(gst_object_ref_sink(other));
            return false;
        }
    }
    GstElement* previous = nullptr;
    for (GstElement* element : chain) {
        gst_bin_add(GST_BIN(pipeline), element);
        if (previous != nullptr && !gst_element_link(previous, element))
            return false;
        previous = element;
    }
    GstPad* sinkPad = gst_element_get_static_pad(*chain.begin(), "sink");
    const bool linked = gst_pad_link(src, sinkPad) == GST_PAD_LINK_OK;
    gst_object_unref(sinkPad);
    for (GstElement* element : chain)
        gst_element_sync_state_with_parent(element);
    return linked;
}

// Streaming thread: the first video stream goes to the appsink as BGR; every other stream
// is consumed by a fake sink that does not take part in prerolling.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* reader = static_cast<Reader*>(data);
    GstCaps* current = gst_pad_get_current_caps(pad);
    GstCaps* caps = current != nullptr ? gst_caps_ref(current) : gst_pad_query_caps(pad, nullptr);
    const gchar* media = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    const bool video = g_str_has_prefix(media, "video/");
    const bool raw = g_strcmp0(media, "video/x-raw") == 0;
    const bool direct = TakenDirectly(current);
    gst_caps_unref(caps);
    if (current != nullptr)
        gst_caps_unref(current);

    std::lock_guard lock(reader->mutex);
    if (video && !reader->videoSeen) {
        reader->videoSeen = true;
        if (raw) {
            GstElement* sink = gst_element_factory_make("appsink", nullptr);
            if (sink != nullptr) {
                GstCaps* accepted = gst_caps_from_string(
                    direct ? (std::string("video/x-raw, format=(string)") + kDirectFormats).c_str()
                           : "video/x-raw, format=(string)BGR");
                g_object_set(sink, "caps", accepted, "sync", FALSE, "enable-last-sample", FALSE,
                             nullptr);
                gst_caps_unref(accepted);
                GstAppSinkCallbacks callbacks{};
                callbacks.new_preroll = OnPreroll;
                gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, reader, nullptr);
            }
            const bool linked =
                direct ? LinkChain(reader->pipeline, pad, {sink})
                       : LinkChain(reader->pipeline, pad,
                                   {gst_element_factory_make("videoconvert", nullptr), sink});
            if (linked)
                reader->appsink = sink;
            return;
        }
    }
    GstElement* fake = gst_element_factory_make("fakesink", nullptr);
    if (fake != nullptr)
        g_object_set(fake, "sync", FALSE, "async", FALSE, nullptr);
    LinkChain(reader->pipeline, pad, {fake});
}

// Bytes readable from p on within the frame's mapped memory, 0 when p lies outside it.
size_t MappedFrom(const GstVideoFrame& frame, const uint8_t* p)
{
    for (const GstMapInfo& map : frame.map) {
        const auto* start = static_cast<const uint8_t*>(map.data);
        if (start != nullptr && p >= start && p < start + map.size)
            return static_cast<size_t>(start + map.size - p);
    }
    return 0;
}

FrameComponent Component(const GstVideoFrame& frame, int index)
{
    const GstVideoFormatInfo* format = frame.info.finfo;
    FrameComponent c;
    c.data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, index));
    c.rowStride = static_cast<size_t>(std::max(0, GST_VIDEO_FRAME_COMP_STRIDE(&frame, index)));
    c.sampleStep = static_cast<size_t>(std::max(0, GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, index)));
    c.xShift = GST_VIDEO_FORMAT_INFO_W_SUB(format, index);
    c.yShift = GST_VIDEO_FORMAT_INFO_H_SUB(format, index);
    c.size = MappedFrom(frame, c.data);
    return c;
}

// The matrix of a YUV frame's colorimetry (BT.601 when it names none), as videoconvert
// applies it.
YuvMatrix MatrixOf(const GstVideoInfo& info)
{
    YuvMatrix matrix;
    gdouble kr = 0, kb = 0;
    if (gst_video_color_matrix_get_Kr_Kb(info.colorimetry.matrix, &kr, &kb)) {
        matrix.kr = kr;
        matrix.kb = kb;
    }
    matrix.fullRange = info.colorimetry.range != GST_VIDEO_COLOR_RANGE_16_235;
    return matrix;
}

std::vector<uint8_t> DibOfFrame(const GstVideoFrame& frame)
{
    const GstVideoFormatInfo* format = frame.info.finfo;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    if (GST_VIDEO_FRAME_FORMAT(&frame) == GST_VIDEO_FORMAT_BGR) {
        const auto* pixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        return PackFrameDib(width, height, pixels,
                            static_cast<size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0)),
                            MappedFrom(frame, pixels));
    }
    if (GST_VIDEO_FORMAT_INFO_N_COMPONENTS(format) < 3 || GST_VIDEO_FORMAT_INFO_BITS(format) != 8
        || GST_VIDEO_FORMAT_INFO_IS_COMPLEX(format))
        return {};
    if (GST_VIDEO_FORMAT_INFO_IS_YUV(format)) {
        const FrameComponent yuv[3] = {Component(frame, GST_VIDEO_COMP_Y),
                                       Component(frame, GST_VIDEO_COMP_U),
                                       Component(frame, GST_VIDEO_COMP_V)};
        return PackYuvFrameDib(width, height, yuv, MatrixOf(frame.info));
    }
    if (GST_VIDEO_FORMAT_INFO_IS_RGB(format)) {
        const FrameComponent bgr[3] = {Component(frame, GST_VIDEO_COMP_B),
                                       Component(frame, GST_VIDEO_COMP_G),
                                       Component(frame, GST_VIDEO_COMP_R)};
        return PackRgbFrameDib(width, height, bgr);
    }
    return {};
}

// Packs the sample's frame; empty when the sample holds no frame of a layout taken directly
// or BGR.
std::vector<uint8_t> DibOfSample(GstSample* sample)
{
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps))
        return {};
    GstVideoFrame frame{};
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return {};
    std::vector<uint8_t> dib = DibOfFrame(frame);
    gst_video_frame_unmap(&frame);
    return dib;
}

} // namespace

int ReadFirstFrame(const QString& path, std::vector<uint8_t>& frameDib)
{
    if (!EnsureGStreamer())
        return 1;
    if (path.isEmpty())
        return 1;
    const QByteArray fileName = FileNameBytes(path);
    Reader reader;
    reader.pipeline = gst_pipeline_new("first-frame");
    if (reader.pipeline == nullptr)
        return 1;
    gst_object_ref_sink(reader.pipeline);
    // A file source and a decoding bin: what uridecodebin builds for a file, without its
    // source switching and buffering.
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    if (source == nullptr || decoder == nullptr) {
        for (GstElement* element : {source, decoder})
            if (element != nullptr)
                gst_object_unref(gst_object_ref_sink(element));
        gst_object_unref(reader.pipeline);
        return 1;
    }
    g_object_set(source, "location", fileName.constData(), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(OnPadAdded), &reader);
    gst_bin_add_many(GST_BIN(reader.pipeline), source, decoder, nullptr);
    if (!gst_element_link(source, decoder)) {
        gst_object_unref(reader.pipeline);
        return 1;
    }

    GstBus* bus = gst_element_get_bus(reader.pipeline);
    gst_bus_set_sync_handler(bus, OnBusMessage, &reader, nullptr);
    int status = 1;
    GstStateChangeReturn result = gst_element_set_state(reader.pipeline, GST_STATE_PAUSED);
    GstElement* sink = nullptr;
    bool prerolled = false;
    if (result != GST_STATE_CHANGE_FAILURE) {
        // A streaming error does not fail the state change, a state change can fail without a
        // message, and a demuxer's error can be dropped: wait for the first frame, an error or
        // the end of prerolling, asking every 50 ms for a failed state change or a paused
        // streaming task.
        const auto end = std::chrono::steady_clock::now() + kPrerollWait;
        std::unique_lock lock(reader.mutex);
        while (!reader.prerolled && !reader.failed && !reader.done
               && std::chrono::steady_clock::now() < end) {
            reader.settled.wait_for(lock, std::chrono::milliseconds(50));
            if (reader.prerolled)
                break;
            lock.unlock();
            const bool broken = gst_element_get_state(reader.pipeline, nullptr, nullptr, 0)
                                    == GST_STATE_CHANGE_FAILURE
                                || StreamingStopped(decoder);
            lock.lock();
            if (broken && !reader.prerolled)
                reader.failed = true;
        }
        prerolled = reader.prerolled && !reader.failed;
        sink = reader.appsink;
        status = reader.failed || !(reader.prerolled || reader.done) ? 1 : sink == nullptr ? 2 : 3;
    }
    if (prerolled && sink != nullptr) {
        if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), 0)) {
            std::vector<uint8_t> dib = DibOfSample(sample);
            gst_sample_unref(sample);
            status = 4;
            if (!dib.empty()) {
                frameDib = std::move(dib);
                status = 0;
            }
        }
    }
    gst_element_set_state(reader.pipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    g_signal_handlers_disconnect_by_data(decoder, &reader);
    gst_object_unref(reader.pipeline);
    return status;
}

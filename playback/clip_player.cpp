#include "playback/clip_player.h"

#include "playback/gst_setup.h"
#include "playback/media_time.h"
#include "playback/player_event.h"
#include "playback/sample_image.h"
#include "playback/video_target.h"

#include <gst/app/gstappsink.h>

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

// playbin's flags: video, audio and software volume; no subtitles, no visualisation.
constexpr guint kPlayFlags = 0x1 | 0x2 | 0x10;
// How long RenderFile waits for the first picture. A demuxer error that GStreamer's decoding
// bin swallows while it is still trying elements leaves the pipeline waiting for ever.
constexpr std::chrono::seconds kRenderWait{10};
// How long a state query may wait for a state change in progress.
constexpr GstClockTime kStateQueryWait = 10 * GST_MSECOND;

struct CMediaPlayer::Graph {
    GstElement* pipeline = nullptr;   // playbin
    GstBus* bus = nullptr;            // its bus (nothing stays queued on it)
    bool rendered = false;            // RenderFile succeeded

    // Shared with the streaming threads.
    std::mutex mutex;
    bool notify = false;              // playerEvent() is emitted for a queued event
    std::deque<long> events;          // codes waiting for GetEvent
    std::condition_variable settled;  // signalled when prerolling ends or an error comes
    bool prerolled = false;
    bool failed = false;
    GstSample* newest = nullptr;      // newest frame not yet delivered
    bool deliveryQueued = false;
    QObject* delivery = nullptr;      // the player's hand-over object (user-interface thread)
    CMediaPlayer* owner = nullptr;

    QImage shown;                     // the frame delivered last (user-interface thread)
};

namespace {

// Runs on whichever thread posts the message. End-of-stream and errors are queued for
// GetEvent before playerEvent() announces them; every message is then dropped from the bus.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* graph = static_cast<CMediaPlayer::Graph*>(data);
    long code = 0;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: code = EC_COMPLETE; break;
    case GST_MESSAGE_ERROR: code = EC_ERRORABORT; break;
    case GST_MESSAGE_ASYNC_DONE:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(graph->pipeline)) {
            std::lock_guard lock(graph->mutex);
            graph->prerolled = true;
            graph->settled.notify_all();
        }
        return DropMessage(message);
    default: return DropMessage(message);
    }
    std::lock_guard lock(graph->mutex);
    if (code == EC_ERRORABORT) {
        graph->failed = true;
        graph->settled.notify_all();
    }
    graph->events.push_back(code);
    // Under the lock: ReleaseGraph, which the destructor runs, turns this off first.
    if (graph->notify)
        emit graph->owner->playerEvent();
    return DropMessage(message);
}

// Streaming thread: keep the newest frame and ask the user-interface thread to show it.
GstFlowReturn OnFrame(GstAppSink* sink, gpointer data, bool preroll)
{
    auto* graph = static_cast<CMediaPlayer::Graph*>(data);
    GstSample* sample = preroll ? gst_app_sink_pull_preroll(sink) : gst_app_sink_pull_sample(sink);
    if (sample == nullptr)
        return GST_FLOW_OK;
    std::lock_guard lock(graph->mutex);
    if (graph->newest != nullptr)
        gst_sample_unref(graph->newest);
    graph->newest = sample;
    if (!graph->deliveryQueued && graph->delivery != nullptr) {
        graph->deliveryQueued = true;
        CMediaPlayer* owner = graph->owner;
        QMetaObject::invokeMethod(graph->delivery, [owner] { owner->DeliverFrame(); },
                                  Qt::QueuedConnection);
    }
    return GST_FLOW_OK;
}

GstFlowReturn OnPreroll(GstAppSink* sink, gpointer data) { return OnFrame(sink, data, true); }
GstFlowReturn OnSample(GstAppSink* sink, gpointer data) { return OnFrame(sink, data, false); }

GstElement* MakeVideoSink(CMediaPlayer::Graph* graph)
{
    GstElement* sink = gst_element_factory_make("appsink", "video-out");
    if (sink == nullptr)
        return nullptr;
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(sink, "caps", caps, "sync", TRUE, "enable-last-sample", FALSE, "max-buffers", 2u,
                 nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = OnPreroll;
    callbacks.new_sample = OnSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, graph, nullptr);
    return sink;
}

} // namespace

CMediaPlayer::CMediaPlayer() : m_pDelivery(std::make_unique<QObject>()) {}

CMediaPlayer::~CMediaPlayer()
{
    ReleaseGraph();
}

bool CMediaPlayer::CreateGraph()
{
    if (m_pGraph != nullptr || !EnsureGStreamer())
        return false;
    GstElement* pipeline = gst_element_factory_make("playbin", "clip-player");
    if (pipeline == nullptr)
        return false;
    gst_object_ref_sink(pipeline);
    auto* graph = new Graph;
    graph->pipeline = pipeline;
    graph->owner = this;
    graph->delivery = m_pDelivery.get();

    GstElement* videoSink = MakeVideoSink(graph);
    GstElement* audioSink = MakeAudioSink();
    g_object_set(pipeline, "flags", kPlayFlags, nullptr);
    if (videoSink != nullptr)
        g_object_set(pipeline, "video-sink", videoSink, nullptr);
    if (audioSink != nullptr) {
        g_object_set(pipeline, "audio-sink", audioSink, nullptr);
        gst_object_unref(audioSink);
    }
    graph->bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(graph->bus, OnBusMessage, graph, nullptr);
    m_pGraph = graph;
    return videoSink != nullptr && audioSink != nullptr;
}

void CMediaPlayer::ReleaseGraph()
{
    if (m_pVideoWindow != nullptr) {
        m_pVideoWindow->ShowVideoFrame(QImage());
        m_pVideoWindow->PlaceVideo(QRect(), false);
        m_pVideoWindow = nullptr;
    }
    Graph* graph = m_pGraph;
    if (graph == nullptr)
        return;
    m_pGraph = nullptr;
    {
        std::lock_guard lock(graph->mutex);
        graph->notify = false;
        graph->delivery = nullptr;
    }
    // NULL joins the streaming threads: nothing touches the graph after this.
    gst_element_set_state(graph->pipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(graph->bus, nullptr, nullptr, nullptr);
    gst_object_unref(graph->bus);
    gst_object_unref(graph->pipeline);
    if (graph->newest != nullptr)
        gst_sample_unref(graph->newest);
    delete graph;
}

bool CMediaPlayer::RenderFile(const QString& path)
{
    if (m_pGraph == nullptr)
        return false;
    Graph& graph = *m_pGraph;
    gst_element_set_state(graph.pipeline, GST_STATE_NULL);
    graph.rendered = false;
    const QByteArray uri = FileUri(path);
    if (uri.isEmpty())
        return false;
    g_object_set(graph.pipeline, "uri", uri.constData(), nullptr);
    {
        std::lock_guard lock(graph.mutex);
        graph.prerolled = false;
        graph.failed = false;
    }
    const GstStateChangeReturn result = gst_element_set_state(graph.pipeline, GST_STATE_PAUSED);
    bool ok = result != GST_STATE_CHANGE_FAILURE;
    {
        // A streaming error does not fail the state change: wait for either outcome.
        // A state change that failed without a message is caught by asking every 50 ms.
        const auto end = std::chrono::steady_clock::now() + kRenderWait;
        std::unique_lock lock(graph.mutex);
        while (ok && result == GST_STATE_CHANGE_ASYNC && !graph.prerolled && !graph.failed) {
            if (std::chrono::steady_clock::now() >= end) {
                ok = false;
                break;
            }
            graph.settled.wait_for(lock, std::chrono::milliseconds(50));
            lock.unlock();
            ok = gst_element_get_state(graph.pipeline, nullptr, nullptr, 0)
                 != GST_STATE_CHANGE_FAILURE;
            lock.lock();
        }
        ok = ok && !graph.failed;
    }
    if (!ok) {
        // The failure is this call's result; its error messages are not events of a clip.
        gst_element_set_state(graph.pipeline, GST_STATE_NULL);
        std::lock_guard lock(graph.mutex);
        graph.events.clear();
        return false;
    }
    graph.rendered = true;
    return true;
}

bool CMediaPlayer::SetVideoWindow(CVideoTarget* target)
{
    if (m_pGraph == nullptr)
        return false;
    if (m_pVideoWindow != nullptr && m_pVideoWindow != target)
        m_pVideoWindow->PlaceVideo(QRect(), false);
    m_pVideoWindow = target;
    if (target == nullptr)
        return true;
    const QSize size = target->VideoClientSize();
    target->PlaceVideo(QRect(QPoint(0, 0), size), true);
    if (!m_pGraph->shown.isNull())
        target->ShowVideoFrame(m_pGraph->shown);
    return true;
}

bool CMediaPlayer::NotifyEvents(bool on)
{
    if (m_pGraph == nullptr)
        return false;
    std::lock_guard lock(m_pGraph->mutex);
    m_pGraph->notify = on;
    return true;
}

CMediaPlayer::GraphState CMediaPlayer::QueryState() const
{
    GstState current = GST_STATE_VOID_PENDING;
    if (gst_element_get_state(m_pGraph->pipeline, &current, nullptr, kStateQueryWait)
        == GST_STATE_CHANGE_FAILURE)
        return GraphState::Unknown;
    switch (current) {
    case GST_STATE_NULL:
    case GST_STATE_READY: return GraphState::Stopped;
    case GST_STATE_PAUSED: return GraphState::Paused;
    case GST_STATE_PLAYING: return GraphState::Running;
    default: return GraphState::Unknown;
    }
}

bool CMediaPlayer::IsRunning() const
{
    return m_pGraph != nullptr && QueryState() == GraphState::Running;
}

bool CMediaPlayer::IsPaused() const
{
    return m_pGraph != nullptr && QueryState() == GraphState::Paused;
}

bool CMediaPlayer::IsStopped() const
{
    return m_pGraph != nullptr && QueryState() == GraphState::Stopped;
}

bool CMediaPlayer::Run()
{
    if (m_pGraph == nullptr)
        return false;
    if (IsRunning())
        return true;
    if (!m_pGraph->rendered)
        return false;
    return gst_element_set_state(m_pGraph->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool CMediaPlayer::Pause()
{
    if (m_pGraph == nullptr)
        return false;
    if (IsPaused())
        return true;
    if (!m_pGraph->rendered)
        return false;
    return gst_element_set_state(m_pGraph->pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

bool CMediaPlayer::Stop()
{
    if (m_pGraph == nullptr)
        return false;
    if (IsStopped())
        return true;
    return gst_element_set_state(m_pGraph->pipeline, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
}

bool CMediaPlayer::GetPosition(double& seconds) const
{
    gint64 ns = 0;
    if (m_pGraph == nullptr
        || !gst_element_query_position(m_pGraph->pipeline, GST_FORMAT_TIME, &ns) || ns < 0)
        return false;
    seconds = UnitsToSeconds(ns / 100);
    return true;
}

bool CMediaPlayer::GetDuration(double& seconds) const
{
    gint64 ns = 0;
    if (m_pGraph == nullptr
        || !gst_element_query_duration(m_pGraph->pipeline, GST_FORMAT_TIME, &ns) || ns < 0)
        return false;
    seconds = UnitsToSeconds(ns / 100);
    return true;
}

bool CMediaPlayer::SetPosition(double seconds)
{
    if (m_pGraph == nullptr)
        return false;
    const std::optional<int64_t> units = SecondsToUnits(seconds);
    // Nanoseconds must be a non-negative signed 64-bit count.
    if (!units || *units < 0 || *units > std::numeric_limits<gint64>::max() / 100)
        return false;
    const gint64 ns = *units * 100;
    // KEY_UNIT: the nearest key frame, as the camera's clips are all key frames anyway.
    return gst_element_seek_simple(m_pGraph->pipeline, GST_FORMAT_TIME,
                                   static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH
                                                             | GST_SEEK_FLAG_KEY_UNIT),
                                   ns);
}

bool CMediaPlayer::HasEventSource() const
{
    return m_pGraph != nullptr;
}

bool CMediaPlayer::GetEvent(long& code)
{
    if (m_pGraph == nullptr)
        return false;
    std::lock_guard lock(m_pGraph->mutex);
    if (m_pGraph->events.empty())
        return false;
    code = m_pGraph->events.front();
    m_pGraph->events.pop_front();
    return true;
}

void CMediaPlayer::DeliverFrame()
{
    if (m_pGraph == nullptr)
        return;
    GstSample* sample = nullptr;
    {
        std::lock_guard lock(m_pGraph->mutex);
        sample = m_pGraph->newest;
        m_pGraph->newest = nullptr;
        m_pGraph->deliveryQueued = false;
    }
    if (sample == nullptr)
        return;
    m_pGraph->shown = ImageOfSample(sample);
    gst_sample_unref(sample);
    if (m_pVideoWindow != nullptr && !m_pGraph->shown.isNull())
        m_pVideoWindow->ShowVideoFrame(m_pGraph->shown);
}

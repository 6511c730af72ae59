/*
 * Runs one camera's live GStreamer pipeline and hands its newest frame to the user-interface
 * thread. Start builds source, capsfilter, an optional jpegdec, videoconvert and appsink inside a
 * Run, then blocks until the sink callback reports a first frame or the bus handler reports a
 * failure. Those callbacks run on streaming threads and share the Run's fields under its mutex.
 * Once running is set they queue DeliverFrame and HandleFailure, tagged with the run's generation
 * so that calls from an older run are ignored. TearDown stops the pipeline but keeps its last
 * frame and frame count, and the lost timer delays a plain failure briefly so a device removal can
 * be reported instead.
 */
#include "camera/live_camera.h"

#include "camera/camera_source.h"
#include "camera/caps_modes.h"
#include "playback/gst_setup.h"
#include "playback/sample_image.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

// How long Start waits for the first frame.
constexpr std::chrono::seconds kStartWait{10};
// How long a failure while running waits for the device's removal to be announced.
constexpr int kRemovalGraceMs = 1000;
// Frames the sink holds at most; older ones are dropped.
constexpr guint kSinkBuffers = 2;

// Reason keys the camera reports; Lost and Start's reasonKey always carry one of these four.
const QString kBusy = QStringLiteral("CameraBusy");
const QString kNoSize = QStringLiteral("CameraNoSize");
const QString kRemoved = QStringLiteral("CameraRemoved");
const QString kFailed = QStringLiteral("CameraFailed");

// The reason key of an error message.
QString ReasonOfError(GstMessage* message)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const GstStructure* details = nullptr;
    gst_message_parse_error_details(message, &details);
    // The flow return in the error's details, when present, marks a negotiation failure that
    // arrives as a stream error.
    int flow = GST_FLOW_OK;
    if (details != nullptr)
        gst_structure_get_int(details, "flow-return", &flow);

    // Anything not matched below stays the general failure: a resource error with code
    // GST_RESOURCE_ERROR_SETTINGS becomes "CameraNoSize", while one of another code whose debug
    // text lacks the EBUSY message stays "CameraFailed".
    QString reason = kFailed;
    if (error != nullptr && error->domain == GST_RESOURCE_ERROR) {
        // A device opened elsewhere refuses its format (busy) or its opening (EBUSY).
        if (error->code == GST_RESOURCE_ERROR_BUSY
            || (debug != nullptr && std::strstr(debug, g_strerror(EBUSY)) != nullptr))
            reason = kBusy;
        else if (error->code == GST_RESOURCE_ERROR_SETTINGS)
            reason = kNoSize;
    } else if (error != nullptr && error->domain == GST_STREAM_ERROR) {
        // A stream error counts as a missing size when negotiation failed or the format or type
        // was refused.
        if (flow == GST_FLOW_NOT_NEGOTIATED || error->code == GST_STREAM_ERROR_FORMAT
            || error->code == GST_STREAM_ERROR_WRONG_TYPE)
            reason = kNoSize;
    } else if (error != nullptr && error->domain == GST_CORE_ERROR
               && error->code == GST_CORE_ERROR_NEGOTIATION) {
        reason = kNoSize;
    }
    if (error != nullptr)
        g_error_free(error);
    g_free(debug);
    return reason;
}

// The element's first source pad (a new reference), or nullptr.
GstPad* FirstSourcePad(GstElement* element)
{
    // The static pad named "src" is tried first; otherwise the first pad the iterator yields is
    // taken with its own reference, and nullptr comes back when there is none.
    GstPad* pad = gst_element_get_static_pad(element, "src");
    if (pad != nullptr)
        return pad;
    GstIterator* pads = gst_element_iterate_src_pads(element);
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        pad = GST_PAD(g_value_dup_object(&item));
        g_value_unset(&item);
    }
    gst_iterator_free(pads);
    return pad;
}

// Whether the source can give the mode as raw video (1), only as JPEG (0), or neither (-1).
int FormatFor(GstElement* source, const CameraMode& mode)
{
    GstPad* pad = FirstSourcePad(source);
    if (pad == nullptr)
        return -1;
    // Queried after the source is opened (READY), so the caps are what the device itself offers.
    GstCaps* offered = gst_pad_query_caps(pad, nullptr);
    gst_object_unref(pad);
    int format = -1;
    // Raw video is tried first, so a mode offered both ways is taken raw and needs no decoder; a
    // mode offered only as JPEG gives 0.
    for (bool raw : {true, false}) {
        GstCaps* wanted = CapsOfMode(mode, raw);
        const bool can = offered != nullptr && gst_caps_can_intersect(offered, wanted);
        gst_caps_unref(wanted);
        if (can) {
            format = raw ? 1 : 0;
            break;
        }
    }
    if (offered != nullptr)
        gst_caps_unref(offered);
    return format;
}

GstElement* Make(const char* factory)
{
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

struct CLiveCamera::Run {
    GstElement* pipeline = nullptr;
    GstBus* bus = nullptr;
    // Set from the owner's counter at Start; a queued call carrying another value belongs to an
    // earlier run and is dropped.
    quint64 generation = 0;

    // Shared with the streaming threads.
    std::mutex mutex;
    std::condition_variable settled;   // the first frame came or the pipeline failed
    bool gotFrame = false;
    bool failed = false;
    QString failure;                   // reason key of the first failure
    bool running = false;              // Start succeeded: failures go to the owner
    // Set when a DeliverFrame is queued and cleared when it runs, so at most one is pending
    // however fast frames arrive.
    bool deliveryQueued = false;
    QImage latest;
    std::atomic<quint64> frames{0};
    // Queue DeliverFrame and HandleFailure of this run to the owner (called under mutex).
    std::function<void()> queueFrame;
    std::function<void()> queueFailure;
};

namespace {

// The reason of the run's first failure; "CameraFailed" when it has none (a time-out).
QString FailureOf(CLiveCamera::Run& run)
{
    std::lock_guard lock(run.mutex);
    return run.failed ? run.failure : kFailed;
}

// Runs synchronously on the posting thread. Only errors and end-of-stream count, and only the
// first is recorded. Before running is set, a failure just wakes Start's wait; afterwards it is
// also queued to HandleFailure on the owner's thread.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* run = static_cast<CLiveCamera::Run*>(data);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_EOS)
        return DropMessage(message);
    // A live source ends only when its device does.
    const QString reason = type == GST_MESSAGE_ERROR ? ReasonOfError(message) : kFailed;
    std::lock_guard lock(run->mutex);
    if (run->failed)
        return DropMessage(message);
    run->failed = true;
    run->failure = reason;
    run->settled.notify_all();
    if (run->running)
        run->queueFailure();
    return DropMessage(message);
}

GstFlowReturn OnSample(GstAppSink* sink, gpointer data)
{
    auto* run = static_cast<CLiveCamera::Run*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr)
        return GST_FLOW_OK;
    // A copy, so the source's buffers go back to it at once.
    QImage frame = ImageOfSample(sample).copy();
    gst_sample_unref(sample);
    if (frame.isNull())
        return GST_FLOW_OK;
    // Counted before taking the mutex, as frames is atomic; a sample that yields a null image is
    // not counted.
    run->frames.fetch_add(1);
    std::lock_guard lock(run->mutex);
    run->latest = std::move(frame);
    if (!run->gotFrame) {
        run->gotFrame = true;
        run->settled.notify_all();
    }
    // While Start still waits, running is false and nothing is queued; Start queues the first
    // delivery itself.
    if (run->running && !run->deliveryQueued) {
        run->deliveryQueued = true;
        run->queueFrame();
    }
    return GST_FLOW_OK;
}

GstElement* MakeSink(CLiveCamera::Run* run)
{
    GstElement* sink = Make("appsink");
    if (sink == nullptr)
        return nullptr;
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr);
    // With sync off, frames are not held back to the clock; with drop on and at most kSinkBuffers
    // queued, older frames are discarded when the callback lags.
    g_object_set(sink, "caps", caps, "sync", FALSE, "drop", TRUE, "max-buffers", kSinkBuffers,
                 "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnSample;
    // The callback receives the Run pointer; TearDown sets the pipeline to NULL before the Run is
    // freed.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, run, nullptr);
    return sink;
}

} // namespace

CLiveCamera::CLiveCamera(CCameraSource& source, QObject* parent)
    : QObject(parent), m_source(source), m_lostTimer(new QTimer(this))
{
    // Single shot: one grace period per failure, whose time-out reports "CameraFailed".
    m_lostTimer->setSingleShot(true);
    m_lostTimer->setInterval(kRemovalGraceMs);
    connect(m_lostTimer, &QTimer::timeout, this, [this] { emit Lost(kFailed); });
    // Removal announcements let a pending grace period or a running pipeline end as
    // "CameraRemoved".
    connect(&m_source, &CCameraSource::DeviceRemoved, this, &CLiveCamera::HandleDeviceRemoved);
}

CLiveCamera::~CLiveCamera()
{
    Stop();
}

bool CLiveCamera::Start(const CameraDevice& device, const CameraMode& mode, QString* reasonKey)
{
    // Stop also cancels a pending lost timer, so a Lost from an earlier run is not emitted after
    // this Start.
    Stop();
    m_lastFrame = QImage();
    m_lastFrames = 0;
    // Every failure path tears down what was built and clears the kept frame and count, so after a
    // failed Start LatestFrame is null and FramesReceived is 0.
    auto fail = [this, reasonKey](const QString& reason) {
        TearDown();
        m_lastFrame = QImage();
        m_lastFrames = 0;
        if (reasonKey != nullptr)
            *reasonKey = reason;
        return false;
    };
    if (mode.width <= 0 || mode.height <= 0)
        return fail(kNoSize);
    if (!EnsureGStreamer())
        return fail(kFailed);
    // No element means the id is not listed by the source, which is reported as the device being
    // gone.
    GstElement* source = m_source.MakeElement(device.id);
    if (source == nullptr)
        return fail(kRemoved);

    auto run = std::make_unique<Run>();
    // For example after two Starts the second run has generation 2, and a DeliverFrame(1) still
    // queued from the first run is ignored.
    run->generation = ++m_generation;
    const quint64 generation = run->generation;
    run->queueFrame = [this, generation] {
        QMetaObject::invokeMethod(this, [this, generation] { DeliverFrame(generation); },
                                  Qt::QueuedConnection);
    };
    run->queueFailure = [this, generation] {
        QMetaObject::invokeMethod(this, [this, generation] { HandleFailure(generation); },
                                  Qt::QueuedConnection);
    };
    run->pipeline = gst_pipeline_new("live-camera");
    // The new pipeline's floating reference is sunk, so the unref in TearDown is the one that
    // frees it.
    gst_object_ref_sink(run->pipeline);
    run->bus = gst_element_get_bus(run->pipeline);
    gst_bus_set_sync_handler(run->bus, OnBusMessage, run.get(), nullptr);
    gst_bin_add(GST_BIN(run->pipeline), source);
    // Set before any state change so that fail's TearDown frees the pipeline together with the
    // source added to it.
    m_run = std::move(run);
    Run& r = *m_run;

    // Opened, the device tells which forms it offers the mode in.
    if (gst_element_set_state(r.pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        return fail(FailureOf(r));
    const int format = FormatFor(source, mode);
    if (format < 0)
        return fail(kNoSize);

    GstElement* filter = Make("capsfilter");
    GstElement* decoder = format == 0 ? Make("jpegdec") : nullptr;
    GstElement* convert = Make("videoconvert");
    GstElement* sink = MakeSink(&r);
    // Created elements are added even when another failed, so the pipeline owns them and TearDown
    // frees them all.
    for (GstElement* element : {filter, decoder, convert, sink})
        if (element != nullptr)
            gst_bin_add(GST_BIN(r.pipeline), element);
    if (filter == nullptr || convert == nullptr || sink == nullptr || (format == 0 && decoder == nullptr))
        return fail(kFailed);
    // The capsfilter pins the mode in the chosen form: raw when format is 1, JPEG otherwise.
    GstCaps* caps = CapsOfMode(mode, format == 1);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    const bool linked = decoder != nullptr
                            ? gst_element_link_many(source, filter, decoder, convert, sink, nullptr)
                            : gst_element_link_many(source, filter, convert, sink, nullptr);
    if (!linked)
        return fail(kNoSize);

    if (gst_element_set_state(r.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return fail(FailureOf(r));
    bool started = false;
    {
        std::unique_lock lock(r.mutex);
        // The predicate also covers a frame or failure that came before the wait began.
        r.settled.wait_for(lock, kStartWait, [&r] { return r.gotFrame || r.failed; });
        // A failure wins even when a frame also came; running is set under the same lock the
        // callbacks take, so every later frame or failure is queued to the owner.
        started = r.gotFrame && !r.failed;
        if (started) {
            r.running = true;
            // The first frame is waiting already.
            r.deliveryQueued = true;
        }
    }
    if (!started)
        return fail(FailureOf(r));
    m_device = device;
    m_mode = mode;
    // The first frame arrived while running was false, so its delivery is queued here;
    // deliveryQueued was set above to keep a concurrent sample from queuing a second one.
    r.queueFrame();
    return true;
}

void CLiveCamera::Stop()
{
    m_lostTimer->stop();
    TearDown();
}

void CLiveCamera::TearDown()
{
    if (!m_run)
        return;
    // Moved out first, so IsRunning, LatestFrame and queued calls already see no run.
    std::unique_ptr<Run> run = std::move(m_run);
    // Stopping joins the streaming threads; nothing touches the run afterwards.
    gst_element_set_state(run->pipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(run->bus, nullptr, nullptr, nullptr);
    gst_object_unref(run->bus);
    gst_object_unref(run->pipeline);
    // Kept so LatestFrame and FramesReceived still answer after the pipeline is gone.
    m_lastFrame = run->latest;
    m_lastFrames = run->frames.load();
}

bool CLiveCamera::IsRunning() const
{
    if (!m_run)
        return false;
    std::lock_guard lock(m_run->mutex);
    return m_run->running && !m_run->failed;
}

QImage CLiveCamera::LatestFrame() const
{
    if (!m_run)
        return m_lastFrame;
    std::lock_guard lock(m_run->mutex);
    return m_run->latest;
}

quint64 CLiveCamera::FramesReceived() const
{
    return m_run ? m_run->frames.load() : m_lastFrames;
}

CameraDevice CLiveCamera::Device() const
{
    return m_device;
}

CameraMode CLiveCamera::Mode() const
{
    return m_mode;
}

void CLiveCamera::DeliverFrame(quint64 generation)
{
    if (!m_run || m_run->generation != generation)
        return;
    {
        std::lock_guard lock(m_run->mutex);
        // Cleared before emitting, so the next sample may queue another delivery.
        m_run->deliveryQueued = false;
    }
    emit FrameReady();
}

void CLiveCamera::HandleFailure(quint64 generation)
{
    if (!m_run || m_run->generation != generation)
        return;
    QString reason;
    {
        std::lock_guard lock(m_run->mutex);
        reason = m_run->failure;
    }
    TearDown();
    bool listed = false;
    // A device no longer in the source's list overrides the recorded reason with "CameraRemoved".
    for (const CameraDevice& device : m_source.Devices())
        listed = listed || device.id == m_device.id;
    if (!listed)
        reason = kRemoved;
    // Only the general failure waits: if the removal arrives within kRemovalGraceMs,
    // HandleDeviceRemoved reports "CameraRemoved", otherwise the timer reports "CameraFailed".
    // Busy and no-size reasons are emitted at once.
    if (reason == kFailed) {
        // An unplugged camera's source often fails before the system announces the removal.
        m_lostTimer->start();
        return;
    }
    emit Lost(reason);
}

void CLiveCamera::HandleDeviceRemoved(const QString& deviceId)
{
    // m_device stays after Stop, so the id can match with nothing running; then only a pending
    // grace period matters.
    if (deviceId != m_device.id)
        return;
    if (m_lostTimer->isActive()) {
        m_lostTimer->stop();
        emit Lost(kRemoved);
        return;
    }
    if (!m_run)
        return;
    TearDown();
    emit Lost(kRemoved);
}

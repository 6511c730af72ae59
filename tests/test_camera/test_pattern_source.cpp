/*
 * Provides test cameras backed by GStreamer's videotestsrc, with kinds that work, offer JPEG,
 * offer no convertible size or are busy. Each device is held by shared pointer; every element
 * built for it keeps a copy through a weak-reference watch and a buffer probe, so counters and
 * element lists outlive the device's removal. Elements register themselves in the device's list
 * and remove themselves when finalised, letting BreakDevice post read errors on all live ones and
 * tests count them. Device lists and signals are handled on the source's own thread; removal is
 * announced through a queued call.
 */
#include "tests/test_camera/test_pattern_source.h"

#include "camera/caps_modes.h"
#include "playback/gst_setup.h"
#include "tests/test_camera/busy_video_source.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <mutex>

// Per-device state shared with the elements built for it.
struct CTestPatternSource::Device {
    CameraDevice device;
    QString pattern;
    TestDeviceKind kind = TestDeviceKind::Working;
    quint32 foregroundColor = 0xffffffffu;
    // Atomic because the buffer probe bumps it from a streaming thread while the test reads it.
    std::atomic<quint64> produced{0};

    // Elements made for the device that still exist (their weak references clear them).
    std::mutex mutex;
    // Guarded by mutex: ForgetElement changes it from whichever thread finalises an element.
    std::vector<GstElement*> elements;
};

namespace {

using DevicePointer = std::shared_ptr<CTestPatternSource::Device>;

// Holds a shared pointer so the device outlives its removal for as long as the element exists.
struct ElementWatch {
    DevicePointer device;
    GstElement* element;
};

// Weak-reference callback: runs when the element is finalised, drops it from the list and frees
// its watch.
void ForgetElement(gpointer data, GObject*)
{
    auto* watch = static_cast<ElementWatch*>(data);
    {
        std::lock_guard lock(watch->device->mutex);
        auto& elements = watch->device->elements;
        elements.erase(std::remove(elements.begin(), elements.end(), watch->element),
                       elements.end());
    }
    delete watch;
}

// Counts every buffer leaving videotestsrc, before any encoding.
GstPadProbeReturn CountBuffer(GstPad*, GstPadProbeInfo*, gpointer data)
{
    (*static_cast<DevicePointer*>(data))->produced.fetch_add(1);
    return GST_PAD_PROBE_OK;
}

// Destroy notify of the probe; releases the probe's copy of the device pointer.
void ReleaseDevice(gpointer data)
{
    delete static_cast<DevicePointer*>(data);
}

// What the device offers: its modes as YUY2 or JPEG frames, as a webcam offers them, or for a
// device without a convertible size, Bayer frames only.
GstCaps* OfferedCaps(const CTestPatternSource::Device& device)
{
    // Fixed Bayer caps; the device's modes are not consulted, and AddDevice leaves them empty for
    // this kind.
    if (device.kind == TestDeviceKind::NoConvertibleSize)
        return gst_caps_from_string(
            "video/x-bayer,format=rggb,width=640,height=480,framerate=30/1");
    // Every kind but Jpeg offers raw frames, fixed to YUY2.
    const bool raw = device.kind != TestDeviceKind::Jpeg;
    GstCaps* offered = gst_caps_new_empty();
    for (const CameraMode& mode : device.device.modes) {
        GstCaps* caps = CapsOfMode(mode, raw);
        if (raw)
            gst_caps_set_simple(caps, "format", G_TYPE_STRING, "YUY2", nullptr);
        // gst_caps_merge takes ownership of both caps and returns the result.
        offered = gst_caps_merge(offered, caps);
    }
    return offered;
}

// videotestsrc [! RGB ! jpegenc] ! capsfilter(offered caps) in a bin with one source pad "src".
GstElement* MakePatternBin(const DevicePointer& pointer)
{
    const CTestPatternSource::Device& device = *pointer;
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* test = gst_element_factory_make("videotestsrc", nullptr);
    // A camera encodes full-range colours: RGB frames into the encoder.
    const bool jpeg = device.kind == TestDeviceKind::Jpeg;
    GstElement* rgb = jpeg ? gst_element_factory_make("capsfilter", nullptr) : nullptr;
    GstElement* encoder = jpeg ? gst_element_factory_make("jpegenc", nullptr) : nullptr;
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    for (GstElement* element : {test, rgb, encoder, filter})
        if (element != nullptr)
            gst_bin_add(GST_BIN(bin), element);
    if (rgb != nullptr) {
        GstCaps* caps = gst_caps_from_string("video/x-raw,format=RGB");
        g_object_set(rgb, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    // If any element could not be made or linked, the whole bin is discarded.
    const bool linked = test != nullptr && filter != nullptr
                        && (!jpeg || (rgb != nullptr && encoder != nullptr))
                        && (jpeg ? gst_element_link_many(test, rgb, encoder, filter, nullptr)
                                 : gst_element_link(test, filter));
    if (!linked) {
        // ref_sink takes over the floating reference so that the unref destroys the bin and its
        // children.
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    // is-live paces frames at the framerate like a real camera.
    g_object_set(test, "is-live", TRUE, "foreground-color", guint(device.foregroundColor),
                 nullptr);
    // Parses the pattern given as text into the enum property.
    gst_util_set_object_arg(G_OBJECT(test), "pattern", device.pattern.toUtf8().constData());
    GstCaps* caps = OfferedCaps(device);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);

    GstPad* testPad = gst_element_get_static_pad(test, "src");
    // The probe gets its own pointer copy, released by ReleaseDevice.
    gst_pad_add_probe(testPad, GST_PAD_PROBE_TYPE_BUFFER, CountBuffer, new DevicePointer(pointer),
                      ReleaseDevice);
    gst_object_unref(testPad);
    GstPad* filterPad = gst_element_get_static_pad(filter, "src");
    // The ghost pad exposes the filter's output as the bin's only pad, "src".
    gst_element_add_pad(bin, gst_ghost_pad_new("src", filterPad));
    gst_object_unref(filterPad);
    return bin;
}

} // namespace

CTestPatternSource::CTestPatternSource(QObject* parent) : CCameraSource(parent) {}

CTestPatternSource::~CTestPatternSource() = default;

QString CTestPatternSource::AddDevice(const QString& name, const std::vector<CameraMode>& modes,
                                      const QString& pattern, TestDeviceKind kind,
                                      quint32 foregroundColor)
{
    auto device = std::make_shared<Device>();
    // Ids count up per source: "test:0", "test:1" and so on.
    device->device.id = QStringLiteral("test:%1").arg(m_nextId++);
    device->device.name = name;
    if (kind != TestDeviceKind::NoConvertibleSize)
        device->device.modes = modes;
    device->pattern = pattern;
    device->kind = kind;
    device->foregroundColor = foregroundColor;
    m_devices.push_back(device);
    // Signals go out only between Start and Stop.
    if (m_watching)
        emit DeviceAdded(device->device);
    return device->device.id;
}

bool CTestPatternSource::RemoveDevice(const QString& id)
{
    auto found = std::find_if(m_devices.begin(), m_devices.end(),
                              [&id](const DevicePointer& d) { return d->device.id == id; });
    if (found == m_devices.end())
        return false;
    // Copied so the queued call can find the device by pointer; if it is already gone, that call
    // does nothing.
    DevicePointer device = *found;
    // A source whose camera went away fails to read from it.
    BreakDevice(id);
    // The system announces the removal a moment later.
    QMetaObject::invokeMethod(this, [this, device] {
        auto at = std::find(m_devices.begin(), m_devices.end(), device);
        if (at == m_devices.end())
            return;
        m_devices.erase(at);
        if (m_watching)
            emit DeviceRemoved(device->device.id);
    }, Qt::QueuedConnection);
    return true;
}

bool CTestPatternSource::BreakDevice(const QString& id)
{
    auto found = std::find_if(m_devices.begin(), m_devices.end(),
                              [&id](const DevicePointer& d) { return d->device.id == id; });
    if (found == m_devices.end())
        return false;
    Device& device = **found;
    // Holding the lock keeps ForgetElement from changing the list during the walk.
    std::lock_guard lock(device.mutex);
    for (GstElement* element : device.elements)
        GST_ELEMENT_ERROR(element, RESOURCE, READ, ("Could not read from resource."),
                          ("the device stopped delivering frames"));
    return true;
}

quint64 CTestPatternSource::FramesProduced(const QString& id) const
{
    // An unknown or removed id reads as zero frames.
    for (const DevicePointer& device : m_devices)
        if (device->device.id == id)
            return device->produced.load();
    return 0;
}

int CTestPatternSource::ElementsAlive(const QString& id) const
{
    for (const DevicePointer& device : m_devices) {
        if (device->device.id == id) {
            std::lock_guard lock(device->mutex);
            return int(device->elements.size());
        }
    }
    return 0;
}

bool CTestPatternSource::Start()
{
    // Device signals are emitted only while this is true.
    m_watching = EnsureGStreamer();
    return m_watching;
}

void CTestPatternSource::Stop()
{
    m_watching = false;
}

std::vector<CameraDevice> CTestPatternSource::Devices() const
{
    std::vector<CameraDevice> devices;
    for (const DevicePointer& device : m_devices)
        devices.push_back(device->device);
    return devices;
}

GstElement* CTestPatternSource::MakeElement(const QString& deviceId) const
{
    // Elements are built even when not watching, as long as GStreamer can start.
    if (!EnsureGStreamer())
        return nullptr;
    auto found = std::find_if(m_devices.begin(), m_devices.end(),
                              [&deviceId](const DevicePointer& d) { return d->device.id == deviceId; });
    if (found == m_devices.end())
        return nullptr;
    Device& device = **found;
    // Busy devices get an element that fails on start, named after the device; the other kinds get
    // the pattern bin.
    GstElement* element = device.kind == TestDeviceKind::Busy
                              ? MakeBusyVideoSource(device.device.name.toUtf8().constData())
                              : MakePatternBin(*found);
    if (element == nullptr)
        return nullptr;
    {
        std::lock_guard lock(device.mutex);
        // Listed before the weak reference is added, so ForgetElement always finds the entry it
        // removes.
        device.elements.push_back(element);
    }
    g_object_weak_ref(G_OBJECT(element), ForgetElement, new ElementWatch{*found, element});
    return element;
}

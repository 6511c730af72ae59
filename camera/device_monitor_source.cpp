/*
 * Keeps a list of the system's video capture devices through a GStreamer device monitor and turns
 * each into a CameraDevice description. Start creates the monitor and installs a synchronous bus
 * handler. That handler forwards device-added and device-removed messages as queued calls to Add
 * and Remove on this object's thread; Start then lists the devices already present without
 * announcing them. Each listed entry owns one reference to its GstDevice, and Add, Remove and Stop
 * are where those references are taken over or released. Devices and MakeElement only read the
 * list, and both see nothing once Stop has run.
 */
#include "camera/device_monitor_source.h"

#include "camera/caps_modes.h"
#include "playback/gst_setup.h"

#include <gst/gst.h>

#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// One entry of the device list: the device, whose reference is released when the entry is erased
// or the monitor stops, and its description, computed once when it is listed.
struct Listed {
    GstDevice* device = nullptr;   // one reference
    CameraDevice camera;
};

QString StringProperty(const GstStructure* properties, const char* name)
{
    // Null-safe either way: a device without properties, or without the key, yields an empty
    // string.
    const gchar* value = properties != nullptr ? gst_structure_get_string(properties, name) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

CameraDevice Describe(GstDevice* device)
{
    CameraDevice camera;
    gchar* name = gst_device_get_display_name(device);
    camera.name = QString::fromUtf8(name != nullptr ? name : "");
    g_free(name);
    GstStructure* properties = gst_device_get_properties(device);
    // The first key with a non-empty value wins; when none has one, the id stays empty and the
    // name is used below, so a device with only the display name "Cam" gets the id "Cam".
    for (const char* key : {"api.v4l2.path", "device.path", "object.path"}) {
        camera.id = StringProperty(properties, key);
        if (!camera.id.isEmpty())
            break;
    }
    if (properties != nullptr)
        gst_structure_free(properties);
    if (camera.id.isEmpty())
        camera.id = camera.name;
    GstCaps* caps = gst_device_get_caps(device);
    camera.modes = ModesOfCaps(caps);
    if (caps != nullptr)
        gst_caps_unref(caps);
    return camera;
}

} // namespace

struct CDeviceMonitorSource::Monitor {
    GstDeviceMonitor* monitor = nullptr;
    GstBus* bus = nullptr;
    std::vector<Listed> devices;
    // Hands a device message's device to the user-interface thread (any thread).
    std::function<void(GstDevice*, bool added)> deliver;
};

namespace {

// Runs synchronously on whichever thread posts the message, so it only hands the device on through
// deliver; the parsed device carries the reference that Add or Remove later takes over. Every
// message, device or not, is dropped here and never queued on the bus.
GstBusSyncReply OnMonitorMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* monitor = static_cast<CDeviceMonitorSource::Monitor*>(data);
    GstDevice* device = nullptr;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_DEVICE_ADDED:
        gst_message_parse_device_added(message, &device);
        monitor->deliver(device, true);
        break;
    case GST_MESSAGE_DEVICE_REMOVED:
        gst_message_parse_device_removed(message, &device);
        monitor->deliver(device, false);
        break;
    default:
        break;
    }
    return DropMessage(message);
}

} // namespace

CDeviceMonitorSource::CDeviceMonitorSource(QObject* parent) : CCameraSource(parent) {}

CDeviceMonitorSource::~CDeviceMonitorSource()
{
    Stop();
}

bool CDeviceMonitorSource::Start()
{
    if (m_monitor)
        return true;
    if (!EnsureGStreamer())
        return false;
    auto monitor = std::make_unique<Monitor>();
    monitor->monitor = gst_device_monitor_new();
    // Only devices of class "Video/Source" are reported; the null caps put no limit on their
    // formats.
    gst_device_monitor_add_filter(monitor->monitor, "Video/Source", nullptr);
    // Queued to this object's thread, so Add and Remove always run there whatever thread the
    // monitor posts from; a call arriving after Stop finds no monitor and just releases the
    // device.
    monitor->deliver = [this](GstDevice* device, bool added) {
        QMetaObject::invokeMethod(this, [this, device, added] {
            if (added)
                Add(device, true);
            else
                Remove(device);
        }, Qt::QueuedConnection);
    };
    monitor->bus = gst_device_monitor_get_bus(monitor->monitor);
    // Installed before the monitor starts so no message is missed; the handler gets the Monitor
    // itself, whose address stays the same after the move into m_monitor.
    gst_bus_set_sync_handler(monitor->bus, OnMonitorMessage, monitor.get(), nullptr);
    // On failure the handler is removed and both objects are released, leaving m_monitor null so a
    // later Start can try again.
    if (!gst_device_monitor_start(monitor->monitor)) {
        gst_bus_set_sync_handler(monitor->bus, nullptr, nullptr, nullptr);
        gst_object_unref(monitor->bus);
        gst_object_unref(monitor->monitor);
        return false;
    }
    // Set before listing, because Add drops every device while m_monitor is null.
    m_monitor = std::move(monitor);
    // Devices present at start are listed silently (announce false); the same object arriving
    // again as an added message is caught by Add's duplicate check. g_list_free frees only the
    // list nodes, since each reference passes to Add.
    GList* devices = gst_device_monitor_get_devices(m_monitor->monitor);
    for (GList* item = devices; item != nullptr; item = item->next)
        Add(GST_DEVICE(item->data), false);   // takes the list's reference
    g_list_free(devices);
    return true;
}

void CDeviceMonitorSource::Stop()
{
    if (!m_monitor)
        return;
    // Moved out first so m_monitor is already null; any Add or Remove still queued then only
    // releases its device.
    std::unique_ptr<Monitor> monitor = std::move(m_monitor);
    gst_device_monitor_stop(monitor->monitor);
    gst_bus_set_sync_handler(monitor->bus, nullptr, nullptr, nullptr);
    gst_object_unref(monitor->bus);
    gst_object_unref(monitor->monitor);
    for (Listed& listed : monitor->devices)
        gst_object_unref(listed.device);
}

void CDeviceMonitorSource::Add(GstDevice* device, bool announce)
{
    if (!m_monitor) {
        gst_object_unref(device);
        return;
    }
    // The same device object already listed: its extra reference is released and nothing is
    // announced.
    for (const Listed& listed : m_monitor->devices) {
        if (listed.device == device) {
            gst_object_unref(device);
            return;
        }
    }
    // The entry takes over the incoming reference; DeviceAdded is emitted only for devices that
    // come after Start's initial listing.
    Listed listed{device, Describe(device)};
    m_monitor->devices.push_back(listed);
    if (announce)
        emit DeviceAdded(listed.camera);
}

void CDeviceMonitorSource::Remove(GstDevice* device)
{
    if (!m_monitor) {
        gst_object_unref(device);
        return;
    }
    QString removed;
    auto& devices = m_monitor->devices;
    // Matched by object first; the id fallback needs a fresh Describe, which queries the device's
    // properties and caps.
    auto at = std::find_if(devices.begin(), devices.end(),
                           [device](const Listed& l) { return l.device == device; });
    if (at == devices.end()) {
        // Another object for the same device: match by id.
        const QString id = Describe(device).id;
        at = std::find_if(devices.begin(), devices.end(),
                          [&id](const Listed& l) { return l.camera.id == id; });
    }
    // Releases the list's reference and erases the entry; the incoming reference is released below
    // in every case.
    if (at != devices.end()) {
        removed = at->camera.id;
        gst_object_unref(at->device);
        devices.erase(at);
    }
    gst_object_unref(device);
    // DeviceRemoved is emitted only when an entry was found and its id is non-empty.
    if (!removed.isEmpty())
        emit DeviceRemoved(removed);
}

std::vector<CameraDevice> CDeviceMonitorSource::Devices() const
{
    std::vector<CameraDevice> cameras;
    if (m_monitor)
        for (const Listed& listed : m_monitor->devices)
            cameras.push_back(listed.camera);
    return cameras;
}

GstElement* CDeviceMonitorSource::MakeElement(const QString& deviceId) const
{
    if (!m_monitor)
        return nullptr;
    // The first entry whose id matches creates the element with a generated name; nullptr comes
    // back when stopped or when no entry has that id.
    for (const Listed& listed : m_monitor->devices)
        if (listed.camera.id == deviceId)
            return gst_device_create_element(listed.device, nullptr);
    return nullptr;
}

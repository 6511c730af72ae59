/*
 * Defines a GStreamer device type whose element is a live videotestsrc showing a white picture,
 * and a device provider type whose start and stop do nothing. The provider is registered once
 * under a fixed name and handed out by TestDeviceProvider. MakeTestDevice builds devices of that
 * type with fixed caps, a display name and a "device.path" property.
 */
#include "tests/camera/test_device_provider.h"

namespace {

// Each type puts its GObject parent first, as G_DEFINE_TYPE requires, so the GST_DEVICE and
// GST_DEVICE_PROVIDER casts work on these structs.
struct TestDevice {
    GstDevice parent;
};
struct TestDeviceClass {
    GstDeviceClass parent;
};
struct TestProvider {
    GstDeviceProvider parent;
};
struct TestProviderClass {
    GstDeviceProviderClass parent;
};

// Returns nullptr when the videotestsrc factory is missing. "pattern" is an enum property, so
// gst_util_set_object_arg sets it from the nick "white".
GstElement* CreateElement(GstDevice*, const gchar* name)
{
    GstElement* element = gst_element_factory_make("videotestsrc", name);
    if (element != nullptr) {
        g_object_set(element, "is-live", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(element), "pattern", "white");
    }
    return element;
}

// Start probes nothing and reports success, so starting never finds devices of its own.
gboolean StartProvider(GstDeviceProvider*)
{
    return TRUE;
}

void StopProvider(GstDeviceProvider*) {}

} // namespace

G_DEFINE_TYPE(TestDevice, test_device, GST_TYPE_DEVICE)

static void test_device_class_init(TestDeviceClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = CreateElement;
}

static void test_device_init(TestDevice*) {}

G_DEFINE_TYPE(TestProvider, test_provider, GST_TYPE_DEVICE_PROVIDER)

static void test_provider_class_init(TestProviderClass* klass)
{
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->start = StartProvider;
    provider->stop = StopProvider;
    gst_device_provider_class_set_static_metadata(provider, "Lensora test cameras",
                                                  "Source/Video", "Cameras plugged in by tests",
                                                  "Lensora");
}

static void test_provider_init(TestProvider*) {}

GstDeviceProvider* TestDeviceProvider()
{
    // The static lambda runs once. A failure is kept as nullptr, and later calls do not retry it.
    static GstDeviceProvider* provider = [] {
        if (!gst_init_check(nullptr, nullptr, nullptr))
            return static_cast<GstDeviceProvider*>(nullptr);
        if (!gst_device_provider_register(nullptr, "lensoratestcameras", GST_RANK_PRIMARY,
                                          test_provider_get_type()))
            return static_cast<GstDeviceProvider*>(nullptr);
        return gst_device_provider_factory_get_by_name("lensoratestcameras");
    }();
    return provider;
}

GstDevice* MakeTestDevice(const char* name, const char* path)
{
    GstCaps* caps = gst_caps_from_string(
        "video/x-raw, format=YUY2, width=320, height=240, framerate=30/1; "
        "image/jpeg, width=640, height=480, framerate=30/1");
    GstStructure* properties = gst_structure_new("properties", "device.path", G_TYPE_STRING, path,
                                                 nullptr);
    GstDevice* device = GST_DEVICE(g_object_new(test_device_get_type(), "display-name", name,
                                                "caps", caps, "device-class", "Video/Source",
                                                "properties", properties, nullptr));
    // The device keeps its own caps and properties from construction, so the local references are
    // released.
    gst_caps_unref(caps);
    gst_structure_free(properties);
    return device;
}

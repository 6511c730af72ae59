/*
 * Defines a GStreamer base-source type whose start always fails, posting a resource-busy error
 * named after the element. MakeBusyVideoSource creates an instance named after the device; the
 * error appears once a pipeline tries to start it, and the state change fails.
 */
#include "tests/test_camera/busy_video_source.h"

#include <gst/base/gstbasesrc.h>

namespace {

struct BusyVideoSource {
    GstBaseSrc parent;
};

struct BusyVideoSourceClass {
    GstBaseSrcClass parent;
};

// Offers raw video or JPEG, so it links wherever a real camera's source could.
GstStaticPadTemplate sourceTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw; image/jpeg"));

gboolean StartBusy(GstBaseSrc* source)
{
    gchar* name = gst_object_get_name(GST_OBJECT(source));
    // Posts an error message on the bus; returning FALSE makes the base class fail the start and
    // with it the state change.
    GST_ELEMENT_ERROR(source, RESOURCE, BUSY, ("Device '%s' is busy", name),
                      ("the device is opened by another program"));
    g_free(name);
    return FALSE;
}

} // namespace

G_DEFINE_TYPE(BusyVideoSource, busy_video_source, GST_TYPE_BASE_SRC)

static void busy_video_source_class_init(BusyVideoSourceClass* klass)
{
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_add_static_pad_template(element, &sourceTemplate);
    gst_element_class_set_static_metadata(element, "Busy video source", "Source/Video",
                                          "A capture device in use by another program",
                                          "Lensora");
    GST_BASE_SRC_CLASS(klass)->start = StartBusy;
}

static void busy_video_source_init(BusyVideoSource* source)
{
    // Marked live like a capture device.
    gst_base_src_set_live(GST_BASE_SRC(source), TRUE);
}

GstElement* MakeBusyVideoSource(const char* deviceName)
{
    // Without an initialised GStreamer, the type is neither registered nor instantiated.
    if (!gst_is_initialized())
        return nullptr;
    // The element's name is the device name, which StartBusy puts into its error text.
    return GST_ELEMENT(g_object_new(busy_video_source_get_type(), "name", deviceName, nullptr));
}

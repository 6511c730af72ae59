#include "playback/gst_setup.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// True when the element can reach READY, i.e. its device opens. Outside a pipeline the
// element has no bus, so a refused connection posts nothing anywhere.
bool DeviceOpens(GstElement* sink)
{
    const bool opens = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(sink, GST_STATE_NULL);
    return opens;
}

bool IsAudioOutput(GstElementFactory* factory)
{
    // The automatic and the fake sinks are not devices; the fallback below is ours.
    const gchar* name = GST_OBJECT_NAME(factory);
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (klass == nullptr || strstr(klass, "Sink") == nullptr || strstr(klass, "Audio") == nullptr)
        return false;
    return g_str_has_prefix(name, "auto") == FALSE && g_strcmp0(name, "fakesink") != 0
           && g_strcmp0(name, "fakeaudiosink") != 0;
}

} // namespace

namespace {

// The sink the last probe found (empty: none), so that later clips do not probe again.
std::mutex g_probeMutex;
bool g_probed = false;
std::string g_probedSink;

GstElement* ProbedSink()
{
    GList* factories = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_SINK | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    factories = g_list_sort(factories, gst_plugin_feature_rank_compare_func);
    GstElement* chosen = nullptr;
    for (GList* item = factories; item != nullptr && chosen == nullptr; item = item->next) {
        auto* factory = GST_ELEMENT_FACTORY(item->data);
        if (!IsAudioOutput(factory))
            continue;
        GstElement* sink = gst_element_factory_create(factory, nullptr);
        if (sink == nullptr)
            continue;
        gst_object_ref_sink(sink);
        if (DeviceOpens(sink))
            chosen = sink;
        else
            gst_object_unref(sink);
    }
    gst_plugin_feature_list_free(factories);
    return chosen;
}

} // namespace

GstElement* MakeAudioSink()
{
    GstElement* chosen = nullptr;
    {
        std::lock_guard lock(g_probeMutex);
        if (g_probed && !g_probedSink.empty()) {
            chosen = gst_element_factory_make(g_probedSink.c_str(), nullptr);
            if (chosen != nullptr) {
                gst_object_ref_sink(chosen);
                if (!DeviceOpens(chosen)) {
                    gst_object_unref(chosen);
                    chosen = nullptr;
                    g_probed = false;   // the device went away: look again next time
                }
            }
        } else if (!g_probed) {
            chosen = ProbedSink();
            g_probed = true;
            g_probedSink = chosen != nullptr ? GST_OBJECT_NAME(gst_element_get_factory(chosen)) : "";
        }
    }
    if (chosen != nullptr)
        return chosen;
    GstElement* fake = gst_element_factory_make("fakesink", "audio-fallback");
    if (fake != nullptr) {
        // Consumes the sound at the clip's pace so that the picture keeps its timing.
        g_object_set(fake, "sync", TRUE, nullptr);
        gst_object_ref_sink(fake);
    }
    return fake;
}

/*
 * Turns a device's GStreamer caps into a sorted list of CameraModes, and builds caps back from one
 * mode. ModesOfCaps walks each caps structure and skips those Convertible rejects. It expands the
 * width, height and framerate fields through Sizes and Rates into every size and rate combination,
 * reduces each rate to lowest terms, then sorts and drops duplicates. CapsOfMode does the reverse
 * for one chosen mode, in raw or JPEG form.
 */
#include "camera/caps_modes.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

// Widths or heights of a field: an int gives itself, a range its top, a list each int.
std::vector<int> Sizes(const GValue* value)
{
    std::vector<int> sizes;
    if (value == nullptr)
        return sizes;
    if (G_VALUE_HOLDS_INT(value)) {
        sizes.push_back(g_value_get_int(value));
    } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
        // Only the range's maximum is kept, so a width range of 160 to 1920 yields 1920 alone.
        sizes.push_back(gst_value_get_int_range_max(value));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (G_VALUE_HOLDS_INT(item))
                sizes.push_back(g_value_get_int(item));
        }
    }
    // Non-positive values are removed whichever form supplied them, so a field holding only zeros
    // gives no sizes and thus no modes.
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](int s) { return s <= 0; }),
                sizes.end());
    return sizes;
}

struct Rate {
    int numerator;
    int denominator;
};

// Rates of a framerate field: a fraction gives itself, a list each fraction, a range its top.
// A missing field gives one unknown rate.
std::vector<Rate> Rates(const GValue* value)
{
    std::vector<Rate> rates;
    if (value == nullptr) {
        // A missing framerate still yields one 0/1 entry, because the product loop below makes no
        // mode when there are no rates.
        rates.push_back({0, 1});
        return rates;
    }
    auto add = [&rates](const GValue* fraction) {
        if (GST_VALUE_HOLDS_FRACTION(fraction)) {
            const int n = gst_value_get_fraction_numerator(fraction);
            const int d = gst_value_get_fraction_denominator(fraction);
            // A zero numerator is kept as an unknown rate; a negative numerator or a non-positive
            // denominator is dropped, and a structure whose rates all drop gives no modes.
            if (n >= 0 && d > 0)
                rates.push_back({n, d});
        }
    };
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        add(value);
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(value)) {
        add(gst_value_get_fraction_range_max(value));
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            add(gst_value_list_get_value(value, i));
    }
    return rates;
}

bool KnownRawFormat(const GValue* value)
{
    auto known = [](const gchar* name) {
        const GstVideoFormat format = gst_video_format_from_string(name);
        return format != GST_VIDEO_FORMAT_UNKNOWN && format != GST_VIDEO_FORMAT_ENCODED;
    };
    // Without a format field the structure passes; a list passes as soon as one entry is a raw
    // format the video library knows rather than an encoded one.
    if (value == nullptr)
        return true;   // any format
    if (G_VALUE_HOLDS_STRING(value))
        return known(g_value_get_string(value));
    if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
            const GValue* item = gst_value_list_get_value(value, i);
            if (G_VALUE_HOLDS_STRING(item) && known(g_value_get_string(item)))
                return true;
        }
    }
    return false;
}

bool Convertible(const GstStructure* structure, const GstCapsFeatures* features)
{
    // Features other than system memory or ANY reject the structure, and a null features pointer
    // is accepted.
    if (features != nullptr && !gst_caps_features_is_any(features)
        && !gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
        return false;
    // JPEG is accepted without a format check.
    if (gst_structure_has_name(structure, "image/jpeg"))
        return true;
    return gst_structure_has_name(structure, "video/x-raw")
           && KnownRawFormat(gst_structure_get_value(structure, "format"));
}

int CompareRate(const CameraMode& a, const CameraMode& b)
{
    // std::max treats a non-positive denominator as 1, so an unknown 0/1 rate sorts below every
    // positive rate.
    const int64_t left = int64_t(a.fpsNumerator) * std::max(b.fpsDenominator, 1);
    const int64_t right = int64_t(b.fpsNumerator) * std::max(a.fpsDenominator, 1);
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace

std::vector<CameraMode> ModesOfCaps(const GstCaps* caps)
{
    std::vector<CameraMode> modes;
    // ANY caps name no concrete sizes, so they give no modes, the same as null caps.
    if (caps == nullptr || gst_caps_is_any(caps))
        return modes;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps, i);
        if (!Convertible(structure, gst_caps_get_features(caps, i)))
            continue;
        const std::vector<int> widths = Sizes(gst_structure_get_value(structure, "width"));
        const std::vector<int> heights = Sizes(gst_structure_get_value(structure, "height"));
        const std::vector<Rate> rates = Rates(gst_structure_get_value(structure, "framerate"));
        // Lists of both widths and heights pair up by position; a single value pairs with all.
        std::vector<std::pair<int, int>> sizes;
        // Widths {640} with heights {480, 360} give 640x480 and 640x360. Widths {640, 1280} with
        // heights {480, 720} give 640x480 and 1280x720. Lists of unequal length pair only up to
        // the shorter one, and an empty side gives nothing.
        if (widths.size() == 1 || heights.size() == 1) {
            for (int w : widths)
                for (int h : heights)
                    sizes.emplace_back(w, h);
        } else {
            for (size_t k = 0; k < std::min(widths.size(), heights.size()); ++k)
                sizes.emplace_back(widths[k], heights[k]);
        }
        // Each size is crossed with each rate, so 2 sizes and 3 rates give 6 modes.
        for (const auto& [w, h] : sizes)
            for (const Rate& rate : rates)
                modes.push_back({w, h, rate.numerator, rate.denominator});
    }
    // Largest first, then fastest; equal modes (raw and JPEG alike) once.
    for (CameraMode& mode : modes) {
        // Same rate, same numbers: 60/2 and 30/1 are one mode.
        const int g = std::gcd(mode.fpsNumerator, mode.fpsDenominator);
        // Equal rates must have equal fields for std::unique, which compares them with
        // CameraMode's ==. 60/2 becomes 30/1, and gcd(0, d) is d, so an unknown 0/5 becomes 0/1.
        if (g > 1) {
            mode.fpsNumerator /= g;
            mode.fpsDenominator /= g;
        }
    }
    std::sort(modes.begin(), modes.end(), [](const CameraMode& a, const CameraMode& b) {
        const int64_t pa = int64_t(a.width) * a.height;
        const int64_t pb = int64_t(b.width) * b.height;
        if (pa != pb)
            return pa > pb;
        // Width breaks ties between sizes of equal area, putting 1280x720 before 720x1280.
        if (a.width != b.width)
            return a.width > b.width;
        // Modes the comparator ranks equal have the same size and reduced rate, so duplicates end
        // up adjacent, which std::unique needs.
        return CompareRate(a, b) > 0;
    });
    // A raw structure and a JPEG structure offering the same size and rate collapse into one mode
    // here.
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

GstCaps* CapsOfMode(const CameraMode& mode, bool raw)
{
    // No format field is set, so any raw format the device offers at that size can match.
    GstCaps* caps = gst_caps_new_simple(raw ? "video/x-raw" : "image/jpeg", "width", G_TYPE_INT,
                                        mode.width, "height", G_TYPE_INT, mode.height, nullptr);
    // Without a known rate the framerate field is left out, so any rate matches.
    if (mode.fpsNumerator > 0 && mode.fpsDenominator > 0)
        gst_caps_set_simple(caps, "framerate", GST_TYPE_FRACTION, mode.fpsNumerator,
                            mode.fpsDenominator, nullptr);
    return caps;
}

// Modes read from device capabilities as GStreamer's video providers report them.
#include "camera/caps_modes.h"

#include <gtest/gtest.h>

namespace {

using Modes = std::vector<CameraMode>;

// One row: a label for failure messages, caps in GStreamer's text form, and the modes expected, in
// order.
struct CapsCase {
    const char* what;
    const char* caps;
    Modes modes;
};

// Renders modes as WxH@N/D separated by spaces, so a failed comparison shows what came back.
std::string Text(const Modes& modes)
{
    std::string text;
    for (const CameraMode& m : modes)
        text += std::to_string(m.width) + "x" + std::to_string(m.height) + "@"
                + std::to_string(m.fpsNumerator) + "/" + std::to_string(m.fpsDenominator) + " ";
    return text;
}

TEST(CapsModes, ConvertibleModesLargestFirst)
{
    // GStreamer must be initialised before caps can be parsed; the test ends here if it cannot be.
    ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr));
    // The rows expect modes sorted by size and then by rate, largest first, with raw and JPEG
    // entries merged. In the first row, 1280x720 gets 10/1 from raw and 30/1 and 15/1 from JPEG,
    // and these are listed as 30, 15, 10. Equal rates merge by value, so 60/2 joins 30/1 while
    // 30000/1001 stays exact. A range gives its top, missing framerate gives 0/1, and only known
    // raw formats and JPEG without a memory feature are kept.
    const CapsCase cases[] = {
        {"a typical webcam: slow raw, fast JPEG",
         "video/x-raw, format=YUY2, width=1280, height=720, framerate=10/1; "
         "video/x-raw, format=YUY2, width=640, height=480, framerate={ 30/1, 15/1 }; "
         "image/jpeg, width=1280, height=720, framerate={ 30/1, 15/1 }; "
         "image/jpeg, width=640, height=480, framerate=30/1",
         {{1280, 720, 30, 1}, {1280, 720, 15, 1}, {1280, 720, 10, 1}, {640, 480, 30, 1},
          {640, 480, 15, 1}}},
        {"a rate range gives its top", "video/x-raw, format=NV12, width=800, height=600, framerate=[ 1/1, 25/1 ]",
         {{800, 600, 25, 1}}},
        {"a size range gives its largest",
         "video/x-raw, format=I420, width=[ 16, 1920 ], height=[ 16, 1080 ], framerate=30/1",
         {{1920, 1080, 30, 1}}},
        {"NTSC rates stay exact and equal rates merge",
         "video/x-raw, format=YUY2, width=720, height=480, framerate={ 30000/1001, 60/2 }; "
         "image/jpeg, width=720, height=480, framerate=30/1",
         {{720, 480, 30, 1}, {720, 480, 30000, 1001}}},
        {"no framerate: rate unknown", "image/jpeg, width=2592, height=1944", {{2592, 1944, 0, 1}}},
        {"a list of formats with one known", "video/x-raw, format={ XYZW, GRAY8 }, width=320, height=240, framerate=5/1",
         {{320, 240, 5, 1}}},
        {"unconvertible kinds dropped",
         "video/x-h264, width=1920, height=1080, framerate=30/1; "
         "video/x-bayer, format=rggb, width=1920, height=1080, framerate=30/1; "
         "video/x-raw, format=UNKNOWNFORMAT, width=1920, height=1080, framerate=30/1; "
         "video/x-raw(memory:DMABuf), format=NV12, width=1920, height=1080, framerate=30/1; "
         "video/x-raw, format=YUY2, width=160, height=120, framerate=30/1",
         {{160, 120, 30, 1}}},
        {"sizes missing or zero dropped",
         "video/x-raw, format=YUY2, framerate=30/1; image/jpeg, width=0, height=480, framerate=30/1",
         {}},
    };
    for (const CapsCase& c : cases) {
        // Null means the text did not parse; the test owns the caps and releases them as soon as
        // ModesOfCaps has read them.
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr) << c.what;
        const Modes modes = ModesOfCaps(caps);
        gst_caps_unref(caps);
        EXPECT_EQ(modes, c.modes) << c.what << ": got " << Text(modes);
    }
    // Null caps and ANY caps, which name no concrete format, both give no modes.
    EXPECT_TRUE(ModesOfCaps(nullptr).empty());
    GstCaps* any = gst_caps_new_any();
    EXPECT_TRUE(ModesOfCaps(any).empty());
    gst_caps_unref(any);
}

TEST(CapsModes, CapsOfAModeAskForExactlyIt)
{
    ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr));
    // The flag picks raw video (true) or JPEG (false); the expected texts show a zero rate
    // numerator leaves framerate out and 30000/1001 stays unreduced.
    GstCaps* raw = CapsOfMode({1280, 720, 30000, 1001}, true);
    // gst_caps_to_string allocates the text, and g_free releases it.
    gchar* text = gst_caps_to_string(raw);
    EXPECT_STREQ(text, "video/x-raw, width=(int)1280, height=(int)720, framerate=(fraction)30000/1001");
    g_free(text);
    gst_caps_unref(raw);
    GstCaps* jpeg = CapsOfMode({640, 480, 0, 1}, false);
    text = gst_caps_to_string(jpeg);
    EXPECT_STREQ(text, "image/jpeg, width=(int)640, height=(int)480");
    g_free(text);
    gst_caps_unref(jpeg);
}

} // namespace

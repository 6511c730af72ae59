/*
 * Checks which mode BestMode picks from a camera's modes and the size and rate texts shown in the
 * panes, each through a table of cases run in a loop. The cases expect the largest pixel count
 * among modes at 15 frames per second or more. On equal size the higher rate wins, and on equal
 * pixel count the earlier mode wins. When no mode reaches 15 the largest size wins, and a rate
 * with a zero numerator or denominator counts as below 15.
 */
#include "camera/camera_mode.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using Modes = std::vector<CameraMode>;

struct BestCase {
    const char* what;
    Modes modes;
    CameraMode best;
};

TEST(CameraMode, BestIsTheLargestSizeAtFifteenFramesOrMore)
{
    // In the second row 2592x1944 at 5 and 1600x1200 at 10 fall below 15, so the larger of 640x480
    // and 1280x720 wins; 149/10 is 14.9, so it loses to a smaller 30 fps mode.
    const BestCase cases[] = {
        {"one mode", {{640, 480, 30, 1}}, {640, 480, 30, 1}},
        {"largest smooth wins over a larger slow one",
         {{640, 480, 30, 1}, {2592, 1944, 5, 1}, {1280, 720, 30, 1}, {1600, 1200, 10, 1}},
         {1280, 720, 30, 1}},
        {"exactly 15 is smooth", {{640, 480, 30, 1}, {1920, 1080, 15, 1}}, {1920, 1080, 15, 1}},
        {"just under 15 is not", {{640, 480, 30, 1}, {1920, 1080, 149, 10}}, {640, 480, 30, 1}},
        {"NTSC rates compare exactly", {{320, 240, 30, 1}, {800, 600, 30000, 1001}}, {800, 600, 30000, 1001}},
        {"same size: the higher rate", {{1280, 720, 15, 1}, {1280, 720, 30, 1}, {1280, 720, 20, 1}},
         {1280, 720, 30, 1}},
        {"same pixel count: the earlier", {{1280, 720, 30, 1}, {960, 960, 30, 1}}, {1280, 720, 30, 1}},
        {"none smooth: the largest", {{640, 480, 5, 1}, {2592, 1944, 2, 1}, {1280, 720, 10, 1}},
         {2592, 1944, 2, 1}},
        {"none smooth, same size: the higher rate", {{1280, 720, 5, 1}, {1280, 720, 10, 1}},
         {1280, 720, 10, 1}},
        {"unknown rate is not smooth", {{1920, 1080, 0, 1}, {640, 480, 30, 1}}, {640, 480, 30, 1}},
        {"zero denominator is not smooth", {{1920, 1080, 30, 0}, {640, 480, 30, 1}}, {640, 480, 30, 1}},
    };
    for (const BestCase& c : cases) {
        const std::optional<CameraMode> best = BestMode(c.modes);
        // Stops this test before the dereference below when no mode comes back.
        ASSERT_TRUE(best.has_value()) << c.what;
        EXPECT_EQ(*best, c.best) << c.what << ": got " << best->width << "x" << best->height
                                 << " at " << best->fpsNumerator << "/" << best->fpsDenominator;
    }
    // An empty list gives no mode.
    EXPECT_FALSE(BestMode({}).has_value());
}

TEST(CameraMode, TextsForThePanesUseTheCLocale)
{
    // A desktop whose numbers use a decimal comma must not change the texts.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct TextCase {
        CameraMode mode;
        const char* size;
        const char* rate;
    };
    // 30000/1001 shows as 29.97, 15/2 as 7.5 and 1/3 as 0.33, and 30/1 shows without decimals; a
    // zero numerator or denominator shows 0 fps.
    const TextCase cases[] = {
        {{1280, 720, 30, 1}, "1280X720", "30 fps"},
        {{640, 480, 30000, 1001}, "640X480", "29.97 fps"},
        {{2592, 1944, 15, 2}, "2592X1944", "7.5 fps"},
        {{320, 240, 1, 3}, "320X240", "0.33 fps"},
        {{1920, 1080, 0, 1}, "1920X1080", "0 fps"},
        {{1920, 1080, 60, 0}, "1920X1080", "0 fps"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(ModeSizeText(c.mode).toStdString(), c.size);
        EXPECT_EQ(ModeRateText(c.mode).toStdString(), c.rate);
    }
    // Puts the C locale back for later tests in the same process; failed EXPECTs do not end the
    // test, so this line is still reached.
    std::setlocale(LC_ALL, "C");
}

} // namespace

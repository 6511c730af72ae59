/*
 * Checks still numbering. NextCaptureNumber counts only names made of upper-case DSCI, four ASCII
 * digits and .JPG, and returns one past the highest. It returns 1 when nothing matches or the
 * highest is 0, and -1 once 9999 is taken. CaptureFileName writes a number in that form and is
 * empty for -1 and 10000, while CaptureNumberOf reads the number back.
 */
#include "camera/capture_name.h"

#include <gtest/gtest.h>

namespace {

struct NextCase {
    const char* what;
    QStringList names;
    int next;
};

TEST(CaptureName, NextNumberFollowsTheHighestCameraName)
{
    // In the lower-case row only DSCI0007.JPG matches, so the next number is 8; Arabic-Indic
    // digits do not count as digits either.
    const NextCase cases[] = {
        {"none", {}, 1},
        {"only other names", {"IMG0001.JPG", "notes.txt", "DSCI0003.jpg"}, 1},
        {"two camera names", {"DSCI0007.JPG", "DSCI0012.JPG"}, 13},
        {"order does not matter", {"DSCI0012.JPG", "DSCI0007.JPG", "DSCI0001.JPG"}, 13},
        {"lower case does not count", {"DSCI0007.JPG", "dsci0050.jpg", "DSCI0051.jpg", "dsci0052.JPG"}, 8},
        {"three digits do not count", {"DSCI0007.JPG", "DSCI012.JPG", "DSCI12.JPG"}, 8},
        {"five digits do not count", {"DSCI0007.JPG", "DSCI00123.JPG"}, 8},
        {"other prefixes do not count", {"DSCI0007.JPG", "IMG0001.JPG", "XDSCI0500.JPG", "DSC0500.JPG"}, 8},
        {"other endings do not count", {"DSCI0007.JPG", "DSCI0500.AVI", "DSCI0501.JPG.tmp", "DSCI0502.JPEG"}, 8},
        {"non-digits do not count", {"DSCI0007.JPG", "DSCI00a9.JPG", "DSCI-100.JPG", "DSCI 100.JPG",
                                     QString::fromUtf8("DSCI\u0661\u0662\u0663\u0664.JPG")}, 8},
        {"zero", {"DSCI0000.JPG"}, 1},
        {"9998", {"DSCI9998.JPG"}, 9999},
        {"9999 uses the numbers up", {"DSCI0001.JPG", "DSCI9999.JPG"}, -1},
    };
    for (const NextCase& c : cases)
        EXPECT_EQ(NextCaptureNumber(c.names), c.next) << c.what;
}

TEST(CaptureName, FileNamesHaveFourDigits)
{
    EXPECT_EQ(CaptureFileName(1), QStringLiteral("DSCI0001.JPG"));
    EXPECT_EQ(CaptureFileName(13), QStringLiteral("DSCI0013.JPG"));
    EXPECT_EQ(CaptureFileName(9999), QStringLiteral("DSCI9999.JPG"));
    // Out-of-range numbers give no name instead of a name that is too long or negative.
    EXPECT_TRUE(CaptureFileName(10000).isEmpty());
    EXPECT_TRUE(CaptureFileName(-1).isEmpty());
    // Every name made reads back as its number.
    for (int number : {0, 1, 13, 420, 9999})
        EXPECT_EQ(CaptureNumberOf(CaptureFileName(number)), number);
}

} // namespace

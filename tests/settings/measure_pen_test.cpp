// The one pen builder of the measurements: its style, width, caps and joins for every style code
// and width, and the pixels a line drawn with it covers.
#include "settings/measure_pen.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr uint32_t kRed = 0x000000FF; // 0x00BBGGRR
constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();

TEST(MeasurePen, EveryStyleAndWidth)
{
    struct Style {
        int32_t code;
        Qt::PenStyle thin; // drawn at a width of 1 or less
    };
    const Style styles[] = {
        {kPenSolid, Qt::SolidLine},     {kPenDash, Qt::DashLine},
        {kPenDot, Qt::DotLine},         {kPenDashDot, Qt::DashDotLine},
        {kPenDashDotDot, Qt::DashDotDotLine},
        {5, Qt::SolidLine},             {-1, Qt::SolidLine}, // unknown codes draw solid
    };
    struct Width {
        int32_t given;
        int drawn;
    };
    const Width widths[] = {{kLeast, 1}, {-1, 1},   {0, 1},           {1, 1},
                            {2, 2},      {3, 3},    {kMaxPenWidth, kMaxPenWidth},
                            {kMaxPenWidth + 1, kMaxPenWidth},         {kMost, kMaxPenWidth}};
    for (const Style& style : styles) {
        for (const Width& width : widths) {
            const QPen pen = MeasurePen(style.code, width.given, kRed);
            const bool thin = width.given <= 1;
            SCOPED_TRACE(testing::Message() << "style " << style.code << " width " << width.given);
            EXPECT_EQ(pen.width(), width.drawn);
            EXPECT_EQ(MeasurePenWidth(width.given), width.drawn);
            EXPECT_EQ(pen.style(), thin ? style.thin : Qt::SolidLine);
            EXPECT_EQ(pen.capStyle(), thin ? Qt::FlatCap : Qt::RoundCap);
            EXPECT_EQ(pen.joinStyle(), thin ? Qt::MiterJoin : Qt::RoundJoin);
            EXPECT_EQ(pen.color(), QColor(255, 0, 0));
            EXPECT_FALSE(pen.isCosmetic());
        }
    }
    // Colours are 0x00BBGGRR.
    EXPECT_EQ(MeasurePen(kPenSolid, 1, 0x00336699).color(), QColor(0x99, 0x66, 0x33));
}

// The pixels of a horizontal line from (4, 10) to (51, 10), without antialiasing, as text: one
// row per pixel row 4..16, "#" for pen colour, "." for background, columns 0..55.
std::string Drawn(int32_t style, int32_t width)
{
    QImage image(56, 21, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(MeasurePen(style, width, kRed));
    painter.drawLine(4, 10, 51, 10);
    painter.end();
    std::string rows;
    for (int y = 4; y <= 16; ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x)
            row += image.pixel(x, y) == qRgb(255, 0, 0) ? '#' : '.';
        if (row.find('#') != std::string::npos)
            rows += row + "\n";
    }
    return rows;
}

TEST(MeasurePen, PixelsOfEachStyleAndWidth)
{
    struct Case {
        int32_t style;
        int32_t width;
        const char* rows;
    };
    const Case cases[] = {
        // One pixel: the style's pattern, from the first point, the last point left out.
        {kPenSolid, 1, "....###############################################.....\n"},
        {kPenDash, 0, "....####..####..####..####..####..####..####..####......\n"},
        {kPenDot, 1, "....#..#..#..#..#..#..#..#..#..#..#..#..#..#..#..#......\n"},
        {kPenDashDot, -3, "....####..#..####..#..####..#..####..#..####..#..##.....\n"},
        {kPenDashDotDot, 1, "....####..#..#..####..#..#..####..#..#..####..#..#......\n"},
        // Wider: solid whatever the style, three rows, the round end reaching before the first
        // point.
        {kPenDash, 3, "...#################################################....\n"
                      "...#################################################....\n"
                      "....###############################################.....\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drawn(c.style, c.width), c.rows) << "style " << c.style << " width " << c.width;
}

} // namespace

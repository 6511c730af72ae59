// The view's arithmetic as tables: zoom levels, window to picture points, zoomed sizes, scroll
// ranges, steps and offsets.
#include "measure/view_transform.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ViewTransform, ZoomInAndOutStepThroughTheEightLevels)
{
    struct Case {
        double from, in, out;
    };
    const std::vector<Case> cases = {
        {0.25, 0.5, 0.25}, {0.5, 0.75, 0.25}, {0.75, 1.0, 0.5},  {1.0, 1.25, 0.75},
        {1.25, 1.5, 1.0},  {1.5, 1.75, 1.25}, {1.75, 2.0, 1.5},  {2.0, 2.0, 1.75},
        // Not one of the levels: both stay.
        {1.1, 1.1, 1.1},   {3.0, 3.0, 3.0},   {0.1, 0.1, 0.1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomInLevel(c.from), c.in) << c.from;
        EXPECT_EQ(ZoomOutLevel(c.from), c.out) << c.from;
    }
}

TEST(ViewTransform, SevenZoomInsFromTheSmallestReachTheLargest)
{
    double zoom = kZoomLevels.front();
    for (int i = 0; i < 7; ++i)
        zoom = ZoomInLevel(zoom);
    EXPECT_EQ(zoom, 2.0);
    EXPECT_EQ(ZoomInLevel(zoom), 2.0);
}

TEST(ViewTransform, WindowPointToPicturePointTruncatesThenAddsTheScroll)
{
    struct Case {
        int window;
        double zoom;
        int scroll;
        int picture;
    };
    const std::vector<Case> cases = {
        {0, 1.0, 0, 0},     {10, 1.0, 0, 10},   {10, 2.0, 0, 5},    {11, 2.0, 0, 5},
        {11, 2.0, 7, 12},   {3, 0.25, 0, 12},   {5, 0.75, 0, 6},    {7, 1.5, 0, 4},
        {10, 1.25, 3, 11},  {13, 1.75, 0, 7},   {1599, 2.0, 480, 1279},
        // Points left of or above the window truncate toward zero.
        {-1, 2.0, 0, 0},    {-3, 2.0, 10, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowToPicture(c.window, c.zoom, c.scroll), c.picture)
            << c.window << " / " << c.zoom << " + " << c.scroll;
    EXPECT_EQ(WindowToPicture(QPoint(15, 9), 1.5, QPoint(4, 100)), QPoint(14, 106));
}

TEST(ViewTransform, ZoomedSizeAndPictureRectangle)
{
    struct Case {
        QSize picture;
        double zoom;
        QSize zoomed;
    };
    const std::vector<Case> cases = {
        {{640, 480}, 1.5, {960, 720}},   {{640, 480}, 0.25, {160, 120}},
        {{2560, 1920}, 2.0, {5120, 3840}}, {{3, 5}, 0.75, {2, 3}},
        {{7, 9}, 1.25, {8, 11}},         {{101, 33}, 1.75, {176, 57}},
        {{0, 0}, 2.0, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomedSize(c.picture, c.zoom), c.zoomed) << c.zoom;
        EXPECT_EQ(PictureRect(c.picture, c.zoom), QRect(QPoint(0, 0), c.zoomed));
    }
}

TEST(ViewTransform, ABarOnlyWhenTheZoomedPictureIsLargerThanTheClient)
{
    struct Case {
        int picture;
        double zoom;
        int client;
        bool shown;
        int maximum, page, limit;
    };
    const std::vector<Case> cases = {
        {640, 1.0, 800, false, 0, 0, 0},   {800, 1.0, 800, false, 0, 0, 0},
        {801, 1.0, 800, true, 801, 800, 1}, {640, 2.0, 800, true, 1280, 800, 480},
        {2560, 0.25, 800, false, 0, 0, 0}, {2560, 0.5, 800, true, 1280, 800, 480},
        {1000, 0.75, 700, true, 750, 700, 50}, {100, 1.0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ScrollRange r = ScrollRangeFor(c.picture, c.zoom, c.client);
        EXPECT_EQ(r.shown, c.shown) << c.picture << " x " << c.zoom << " in " << c.client;
        EXPECT_EQ(r.minimum, 0);
        EXPECT_EQ(r.maximum, c.maximum);
        EXPECT_EQ(r.page, c.page);
        EXPECT_EQ(r.Limit(), c.limit);
    }
}

TEST(ViewTransform, AShownBarNarrowsTheClientOfTheOther)
{
    // Wide picture only just fitting in height: the horizontal bar takes 16 pixels, which
    // makes the vertical bar necessary, which shortens the horizontal bar's page.
    const ScrollLayout a = LayoutScrollBars({2000, 590}, 1.0, {800, 600}, 16);
    EXPECT_TRUE(a.horizontal.shown);
    EXPECT_TRUE(a.vertical.shown);
    EXPECT_EQ(a.client, QSize(784, 584));
    EXPECT_EQ(a.horizontal.page, 784);
    EXPECT_EQ(a.vertical.page, 584);
    EXPECT_EQ(a.vertical.maximum, 590);

    const ScrollLayout b = LayoutScrollBars({640, 480}, 1.0, {800, 600}, 16);
    EXPECT_FALSE(b.horizontal.shown);
    EXPECT_FALSE(b.vertical.shown);
    EXPECT_EQ(b.client, QSize(800, 600));

    const ScrollLayout c = LayoutScrollBars({640, 2000}, 1.0, {800, 600}, 16);
    EXPECT_FALSE(c.horizontal.shown);
    EXPECT_TRUE(c.vertical.shown);
    EXPECT_EQ(c.client, QSize(784, 600));
    EXPECT_EQ(c.vertical.maximum, 2000);
    EXPECT_EQ(c.vertical.page, 600);
}

TEST(ViewTransform, StepsStopAtTheMinimumAndAtMaximumLessPage)
{
    const ScrollRange range{true, 0, 1280, 800};  // limit 480
    struct Case {
        ScrollRequest request;
        int pos;
        int track;
        int result;
    };
    const std::vector<Case> cases = {
        {ScrollRequest::LineForward, 0, 0, 16},    {ScrollRequest::LineForward, 470, 0, 480},
        {ScrollRequest::LineForward, 480, 0, 480}, {ScrollRequest::LineBack, 20, 0, 4},
        {ScrollRequest::LineBack, 10, 0, 0},       {ScrollRequest::LineBack, 0, 0, 0},
        {ScrollRequest::PageForward, 0, 0, 480},   {ScrollRequest::PageBack, 480, 0, 0},
        {ScrollRequest::PageForward, 100, 0, 480}, {ScrollRequest::PageBack, 900, 0, 100},
        {ScrollRequest::Thumb, 5, 333, 333},       {ScrollRequest::Thumb, 0, 480, 480},
        {ScrollRequest::Other, 77, 300, 77},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollPosition(c.request, c.pos, range, 16, 800, c.track), c.result)
            << int(c.request) << " from " << c.pos;
    // A page of a short client.
    EXPECT_EQ(ScrollPosition(ScrollRequest::PageForward, 0, range, 16, 300), 300);
}

TEST(ViewTransform, ScrollOffsetIsThePositionDividedByTheZoomTruncated)
{
    struct Case {
        int pos;
        double zoom;
        int offset;
    };
    const std::vector<Case> cases = {
        {0, 2.0, 0},   {480, 2.0, 240}, {481, 2.0, 240}, {100, 0.5, 200}, {100, 0.75, 133},
        {99, 1.5, 66}, {7, 1.25, 5},    {250, 1.0, 250}, {33, 1.75, 18},  {3, 0.25, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollOffset(c.pos, c.zoom), c.offset) << c.pos << " / " << c.zoom;
}

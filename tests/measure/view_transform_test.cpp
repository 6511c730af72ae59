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
    // The smallest level is 0.25; seven steps up reach 2.0 and an eighth step stays there, which
    // shows there are exactly eight levels.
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
    // The point form works on each axis on its own: 15 / 1.5 = 10, plus 4 is 14; 9 / 1.5 = 6, plus
    // 100 is 106.
    EXPECT_EQ(WindowToPicture(QPoint(15, 9), 1.5, QPoint(4, 100)), QPoint(14, 106));
}

// Here the division floors instead of truncating: -3 / 2.0 = -1.5 becomes -2, and -2 + 10 = 8; -49
// / 1.25 = -39.2 becomes -40, and -40 + 80 = 40; -3 / 0.25 = -12, and -12 + 8 = -4. For points
// that are not negative, flooring and truncating agree.
TEST(ViewTransform, PointsOutsideTheWindowFloor)
{
    struct Case {
        QPoint window;
        double zoom;
        QPoint scroll, picture;
    };
    const std::vector<Case> cases = {
        // Inside the window as WindowToPicture.
        {{15, 9}, 1.5, {4, 100}, {14, 106}},
        {{11, 0}, 2.0, {7, 0}, {12, 0}},
        // Left of and above it: the picture pixel that lies there.
        {{-1, -1}, 2.0, {0, 0}, {-1, -1}},
        {{-3, -4}, 2.0, {10, 10}, {8, 8}},
        {{-49, -50}, 1.25, {80, 80}, {40, 40}},
        {{-1, -3}, 0.25, {8, 8}, {4, -4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowToPictureAnywhere(c.window, c.zoom, c.scroll), c.picture)
            << c.window.x() << "," << c.window.y() << " / " << c.zoom;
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

// A bar is shown only when the zoomed length is strictly greater than the client, so 800 in 800
// shows none. A shown bar has maximum equal to the zoomed length, page equal to the client, and
// limit equal to maximum minus page (1000 x 0.75 = 750, less 700, is 50). A client of 0 shows no
// bar, and a hidden bar has all of these set to 0.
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
    // The last valid position is maximum less page, 1280 - 800 = 480.
    const ScrollRange range{true, 0, 1280, 800};  // limit 480
    struct Case {
        ScrollRequest request;
        int pos;
        int track;
        int result;
    };
    // Line steps move by 16 and page steps by the page passed in, and the result is kept between 0
    // and 480: 470 + 16 becomes 480, and 10 - 16 becomes 0. Paging back from 900 gives 100 without
    // first clamping 900. Thumb takes the track value, and Other keeps the position.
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

// The zoomed picture must fit in both directions, and equal counts as fitting. 640x480 at 1.25 is
// 800x600, which fits in 826x610, while 1.5 would be 960 wide. 401 x 2.0 = 802 exceeds 800, so
// 1.75 is picked. 1000 x 0.75 = 750 is taller than 600, so 0.5 is picked. An empty picture or view
// gives 1.0.
TEST(ViewTransform, FitPicksTheLargestLevelThatShowsTheWholePicture)
{
    struct Case {
        QSize picture, view;
        double level;
    };
    const std::vector<Case> cases = {
        {{640, 480}, {826, 610}, 1.25},
        {{2560, 1920}, {826, 610}, 0.25},
        {{100, 100}, {826, 610}, 2.0},
        // Exactly as large as the view at 2.0; one pixel more needs the next level down.
        {{400, 300}, {800, 600}, 2.0},
        {{401, 300}, {800, 600}, 1.75},
        {{300, 1000}, {800, 600}, 0.5},
        // Too large even at the smallest level: the smallest.
        {{2560, 1920}, {500, 400}, 0.25},
        // Nothing to fit.
        {{0, 0}, {800, 600}, 1.0},
        {{640, 480}, {0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitZoomLevel(c.picture, c.view), c.level)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.view.width() << "x"
            << c.view.height();
    }
}

// The picture column under the anchor is scroll plus anchor divided by the old zoom; the new
// offset is that column less anchor divided by the new zoom, rounded, then held between 0 and
// maxOffset. For example, 200 + 413 = 613, and 613 - 413 / 1.25 = 282.6 gives 283. When maxOffset
// is negative, 0 wins.
TEST(ViewTransform, ZoomKeepsThePointUnderTheAnchor)
{
    struct Case {
        int scroll, anchor;
        double oldZoom, newZoom;
        int maxOffset, expected;
    };
    const std::vector<Case> cases = {
        // Picture column 100 under window x 100: at 2.0 it is 50 columns to the right of 50.
        {0, 100, 1.0, 2.0, 1000, 50},
        {50, 100, 2.0, 1.0, 1000, 0},
        {200, 413, 1.0, 1.25, 1000, 283},
        // Rounded to the nearest column: 101 - 101 / 1.25 = 20.2; 13 - 4 = 9.
        {0, 101, 1.0, 1.25, 1000, 20},
        {10, 3, 1.0, 0.75, 1000, 9},
        // The same zoom keeps the offset.
        {37, 200, 1.5, 1.5, 1000, 37},
        // Limited by the bars: not before the first column, not past the last position.
        {0, 100, 2.0, 1.0, 1000, 0},
        {500, 100, 1.0, 2.0, 520, 520},
        {500, 100, 1.0, 0.25, -3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollKeepingPoint(c.scroll, c.anchor, c.oldZoom, c.newZoom, c.maxOffset),
                  c.expected)
            << c.scroll << " " << c.anchor << " " << c.oldZoom << "->" << c.newZoom;
    }
}

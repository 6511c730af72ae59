// The picture view's arithmetic: zoom levels, window point to picture point, the zoomed size,
// scroll ranges, scroll steps and scroll offsets. Lengths are in pixels; "zoomed" lengths are
// window pixels, picture lengths and scroll offsets are picture pixels.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

// The eight display ratios, smallest first. Zoom commands compare with them exactly.
inline constexpr std::array<double, 8> kZoomLevels = {0.25, 0.5, 0.75, 1.0,
                                                      1.25, 1.5, 1.75, 2.0};

// The next larger level of zoom; a zoom that is not one of the levels, or the largest, stays.
double ZoomInLevel(double zoom);
// The next smaller level of zoom; a zoom that is not one of the levels, or the smallest, stays.
double ZoomOutLevel(double zoom);

// The largest zoom level at which the whole picture fits into a view of viewSize (so that it
// needs no scroll bar); the smallest level when even that is too large, and 1.0 for an empty
// picture or view.
double FitZoomLevel(QSize pictureSize, QSize viewSize);

// trunc(windowCoord / zoom) + scroll: the picture coordinate under a window coordinate.
int WindowToPicture(int windowCoord, double zoom, int scroll);
// The picture point under a window (client) point, scroll being the offsets (m_scrollX, Y).
QPoint WindowToPicture(QPoint window, double zoom, QPoint scroll);
// The same for a point that may lie left of or above the window (a point of a measurement in
// progress that scrolled out of view): floor(window / zoom) + scroll, which equals
// WindowToPicture for every point inside the window.
QPoint WindowToPictureAnywhere(QPoint window, double zoom, QPoint scroll);

// trunc(length * zoom): a picture length in window pixels.
int ZoomedLength(int length, double zoom);
QSize ZoomedSize(QSize pictureSize, double zoom);

// Where the whole picture is drawn in the window: at (0, 0) with the zoomed size.
QRect PictureRect(QSize pictureSize, double zoom);

// One scroll bar in the window's terms: range minimum..maximum and page, positions in zoomed
// pixels. A bar that is not shown has range 0..0 and page 0.
struct ScrollRange {
    bool shown = false;
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    // The largest position a step may reach: maximum - page (never below minimum).
    int Limit() const { return maximum - page > minimum ? maximum - page : minimum; }
};

// The bar for a picture length at zoom in a client length: shown, 0..zoomed length with page =
// client length, only when the zoomed length is larger than the client length.
ScrollRange ScrollRangeFor(int pictureLength, double zoom, int clientLength);

// Both bars of a view of viewSize whose bars take barExtent pixels each: a shown bar narrows the
// client area the other bar's page is taken from. The vertical bar is decided first.
struct ScrollLayout {
    ScrollRange horizontal;
    ScrollRange vertical;
    QSize client;  // the view less the shown bars
};
ScrollLayout LayoutScrollBars(QSize pictureSize, double zoom, QSize viewSize, int barExtent);

// What a scroll request asks for.
enum class ScrollRequest {
    LineBack,     // line left / up
    LineForward,  // line right / down
    PageBack,
    PageForward,
    Thumb,        // thumb position or thumb track: the track position
    Other,        // anything else: the position stays
};

// The new bar position after request from pos: a line is lineStep (the style's scroll-bar
// extent), a page is clientLength; backward steps stop at the minimum, forward steps at
// range.Limit(); the thumb puts the position exactly at trackPos.
int ScrollPosition(ScrollRequest request, int pos, const ScrollRange& range, int lineStep,
                   int clientLength, int trackPos = 0);

// trunc(barPosition / zoom): the scroll offset in picture pixels of a bar position.
int ScrollOffset(int barPosition, double zoom);

// The scroll offset at newZoom that keeps the picture point shown under window coordinate
// anchor (with offset scroll at oldZoom) under the same window coordinate, rounded to the
// nearest picture pixel and limited to 0..maxOffset (the offset of the bar's last position).
int ScrollKeepingPoint(int scroll, int anchor, double oldZoom, double newZoom, int maxOffset);

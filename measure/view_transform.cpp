/*
 * Implements the view's zoom and scroll arithmetic as free functions on plain values, holding no
 * state. The zoom steps and FitZoomLevel walk kZoomLevels. LayoutScrollBars builds its bars with
 * ScrollRangeFor, and ScrollPosition then steps within them.
 */
#include "measure/view_transform.h"

#include <algorithm>
#include <cmath>

double ZoomInLevel(double zoom)
{
    for (size_t i = 0; i + 1 < kZoomLevels.size(); ++i) {
        // The loop stops one short so i + 1 stays in range; 2.0 matches nothing and falls through.
        if (zoom == kZoomLevels[i])
            return kZoomLevels[i + 1];
    }
    return zoom;
}

double ZoomOutLevel(double zoom)
{
    for (size_t i = 1; i < kZoomLevels.size(); ++i) {
        if (zoom == kZoomLevels[i])
            return kZoomLevels[i - 1];
    }
    return zoom;
}

double FitZoomLevel(QSize pictureSize, QSize viewSize)
{
    if (pictureSize.isEmpty() || viewSize.isEmpty())
        return 1.0;
    // Largest first, so the first fit wins: 1000x800 in 600x600 rejects 0.75 (750 wide) and takes
    // 0.5 (500x400).
    for (auto level = kZoomLevels.rbegin(); level != kZoomLevels.rend(); ++level) {
        const QSize zoomed = ZoomedSize(pictureSize, *level);
        if (zoomed.width() <= viewSize.width() && zoomed.height() <= viewSize.height())
            return *level;
    }
    return kZoomLevels.front();
}

int WindowToPicture(int windowCoord, double zoom, int scroll)
{
    // trunc rounds toward zero: window -1 at zoom 2 gives scroll + 0, not scroll - 1.
    return int(std::trunc(windowCoord / zoom)) + scroll;
}

QPoint WindowToPicture(QPoint window, double zoom, QPoint scroll)
{
    return {WindowToPicture(window.x(), zoom, scroll.x()),
            WindowToPicture(window.y(), zoom, scroll.y())};
}

QPoint WindowToPictureAnywhere(QPoint window, double zoom, QPoint scroll)
{
    // At zoom 2, window x -1 gives floor(-0.5) = -1, one pixel left of the offset.
    return {int(std::floor(window.x() / zoom)) + scroll.x(),
            int(std::floor(window.y() / zoom)) + scroll.y()};
}

int ZoomedLength(int length, double zoom)
{
    return int(std::trunc(length * zoom));
}

QSize ZoomedSize(QSize pictureSize, double zoom)
{
    return {ZoomedLength(pictureSize.width(), zoom), ZoomedLength(pictureSize.height(), zoom)};
}

QRect PictureRect(QSize pictureSize, double zoom)
{
    return {QPoint(0, 0), ZoomedSize(pictureSize, zoom)};
}

ScrollRange ScrollRangeFor(int pictureLength, double zoom, int clientLength)
{
    const int zoomed = ZoomedLength(pictureLength, zoom);
    // A client of zero or less, a view covered by bars, shows no bar either.
    if (zoomed <= clientLength || clientLength <= 0)
        return {};
    return {true, 0, zoomed, clientLength};
}

ScrollLayout LayoutScrollBars(QSize pictureSize, double zoom, QSize viewSize, int barExtent)
{
    ScrollLayout layout;
    bool hShown = false;
    bool vShown = false;
    // A shown bar narrows the client and can make the other bar necessary; bars are only ever
    // added, so three rounds settle it.
    for (int round = 0; round < 3; ++round) {
        // Picture 510x390, view 500x400, 20-pixel bars: round 0 shows only the horizontal bar.
        // Round 1's 380-pixel client then needs the vertical bar too, and round 2 changes nothing.
        const int clientH = std::max(viewSize.height() - (hShown ? barExtent : 0), 0);
        layout.vertical = ScrollRangeFor(pictureSize.height(), zoom, clientH);
        const int clientW =
            std::max(viewSize.width() - (layout.vertical.shown ? barExtent : 0), 0);
        layout.horizontal = ScrollRangeFor(pictureSize.width(), zoom, clientW);
        layout.client = {clientW, clientH};
        // Stops once a round reproduces the bars it began with, so client matches both ranges.
        if (layout.horizontal.shown == hShown && layout.vertical.shown == vShown)
            break;
        hShown = layout.horizontal.shown;
        vShown = layout.vertical.shown;
    }
    return layout;
}

int ScrollPosition(ScrollRequest request, int pos, const ScrollRange& range, int lineStep,
                   int clientLength, int trackPos)
{
    switch (request) {
    case ScrollRequest::LineBack: return std::max(pos - lineStep, range.minimum);
    // Maximum 1000 with page 400 stops forward steps at 600.
    case ScrollRequest::LineForward: return std::min(pos + lineStep, range.Limit());
    case ScrollRequest::PageBack: return std::max(pos - clientLength, range.minimum);
    case ScrollRequest::PageForward: return std::min(pos + clientLength, range.Limit());
    case ScrollRequest::Thumb: return trackPos;
    case ScrollRequest::Other: break;
    }
    return pos;
}

int ScrollOffset(int barPosition, double zoom)
{
    // Bar positions are zoomed pixels: at zoom 1.5, position 100 gives offset 66.
    return int(std::trunc(barPosition / zoom));
}

int ScrollKeepingPoint(int scroll, int anchor, double oldZoom, double newZoom, int maxOffset)
{
    // The picture coordinate under anchor: scroll 100, anchor 200, zoom 1 gives 300; at zoom 2 the
    // offset becomes 300 - 100 = 200.
    const double picture = scroll + anchor / oldZoom;
    const int wanted = int(std::lround(picture - anchor / newZoom));
    // std::max keeps the clamp's bounds ordered when maxOffset is negative; the result is then 0.
    return std::clamp(wanted, 0, std::max(maxOffset, 0));
}

/*
 * Pixel-exact drawing helpers for the flat buttons. The corner marks come from CornerMarkPolylines
 * and are drawn by DrawOpenPolyline. The edges are layered one-pixel frames from Draw3dRect in the
 * system colours. The text format bits are turned into Qt alignment flags.
 */
#include "controls/button_painting.h"

#include "controls/button_styles.h"
#include "controls/system_colours.h"

#include <QPainter>

#include <cstdlib>

std::array<std::array<QPoint, 3>, 4> CornerMarkPolylines(QSize size, int shift, bool pushLike)
{
    const int a = 3;
    const int s = shift;
    const int p = pushLike ? 1 : 0;
    const int e = a + s;
    // For a 40x20 button with shift 0 that is not push-like, e is 3, x2 is 36 and y2 is 16. The
    // top-left mark is (7,3) to (3,3) to (3,7), so it covers pixels x 4..7 and y 3..6, with the
    // corner pixel (3,3).
    const int x2 = size.width() - p - a - 1 + s;
    const int y2 = size.height() - p - a - 1 + s;
    return {{
        {QPoint(a + 4 + s, e), QPoint(e, e), QPoint(e, a + 3 + s + 1)},
        {QPoint(x2 - 4, e), QPoint(x2, e), QPoint(x2, a + 3 + s + 1)},
        {QPoint(a + 4 + s, y2), QPoint(e, y2), QPoint(e, y2 - 3 - 1)},
        {QPoint(x2 - 4, y2), QPoint(x2, y2), QPoint(x2, y2 - 3 - 1)},
    }};
}

void DrawOpenPolyline(QPainter& painter, std::span<const QPoint> points, const QColor& colour)
{
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const QPoint from = points[i];
        const QPoint to = points[i + 1];
        const QPoint delta = to - from;
        if (delta.x() != 0 && delta.y() != 0 && std::abs(delta.x()) != std::abs(delta.y())) {
            // Not a straight or diagonal pixel run: the painter's line, end point included.
            painter.setPen(QPen(colour, 0));
            painter.drawLine(from, to);
            continue;
        }
        // Each component of step is -1, 0 or 1, so the run stops on to without drawing it; a
        // zero-length segment draws nothing.
        const QPoint step((delta.x() > 0) - (delta.x() < 0), (delta.y() > 0) - (delta.y() < 0));
        for (QPoint at = from; at != to; at += step)
            painter.fillRect(QRect(at, QSize(1, 1)), colour);
    }
}

void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft,
                const QColor& bottomRight)
{
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0)
        return;
    // For a 4x3 rect at 0,0, the top row is 3 pixels and the left column 2 in topLeft. The right
    // column (3 pixels) and bottom row (4) are in bottomRight, so both far corners take
    // bottomRight.
    painter.fillRect(QRect(x, y, w - 1, 1), topLeft);
    painter.fillRect(QRect(x, y, 1, h - 1), topLeft);
    painter.fillRect(QRect(x + w - 1, y, 1, h), bottomRight);
    painter.fillRect(QRect(x, y + h - 1, w, 1), bottomRight);
}

void DrawRaisedEdge(QPainter& painter, const QRect& rect)
{
    // The outer frame is drawn first and the inner one inset by a pixel, giving a two-pixel edge.
    // The sunken edge swaps the light and dark colours.
    Draw3dRect(painter, rect, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    Draw3dRect(painter, rect.adjusted(1, 1, -1, -1), GetSysColor(COLOR_BTNHIGHLIGHT),
               GetSysColor(COLOR_BTNSHADOW));
}

void DrawSunkenEdge(QPainter& painter, const QRect& rect)
{
    Draw3dRect(painter, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    Draw3dRect(painter, rect.adjusted(1, 1, -1, -1), GetSysColor(COLOR_3DDKSHADOW),
               GetSysColor(COLOR_3DLIGHT));
}

int AlignmentOfTextFormat(int format)
{
    int alignment = Qt::TextSingleLine;
    // DT_RIGHT wins over DT_CENTER and DT_VCENTER over DT_BOTTOM. For example, 38 (right, vertical
    // centre) gives AlignRight | AlignVCenter plus the single-line flag; DT_SINGLELINE itself is
    // not read.
    if (format & DT_RIGHT)
        alignment |= Qt::AlignRight;
    else if (format & DT_CENTER)
        alignment |= Qt::AlignHCenter;
    else
        alignment |= Qt::AlignLeft;
    if (format & DT_VCENTER)
        alignment |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        alignment |= Qt::AlignBottom;
    else
        alignment |= Qt::AlignTop;
    return alignment;
}

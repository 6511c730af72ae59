// Drawing steps shared by the owner-drawn buttons, in pixel coordinates of the button.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <span>

class QPainter;

// The four corner marks of a button of size: each a polyline of three points (top left, top
// right, bottom left, bottom right). Inset 3, arms 4 wide and 3 high, shifted by `shift` (0 or
// 1) and pulled in by one more pixel on the right and bottom when pushLike.
std::array<std::array<QPoint, 3>, 4> CornerMarkPolylines(QSize size, int shift, bool pushLike);

// A polyline of horizontal and vertical segments in a one-pixel solid pen; the last point is not
// drawn (each segment is drawn from its start up to, not including, its end).
void DrawOpenPolyline(QPainter& painter, std::span<const QPoint> points, const QColor& colour);

// A one-pixel frame: the top row and left column (without their last pixel) in topLeft, the
// right column and bottom row in bottomRight.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft,
                const QColor& bottomRight);

// Two-pixel raised or sunken edges around the rectangle, in the 3-D system colours.
void DrawRaisedEdge(QPainter& painter, const QRect& rect);
void DrawSunkenEdge(QPainter& painter, const QRect& rect);

// The Qt alignment of a text format (DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM bits); a single
// line always.
int AlignmentOfTextFormat(int format);

// Drawing of the measurements: the chain in progress and every stored measurement, with a scale
// and an offset, each in its own pen, font and colour.
#pragma once

#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "settings/measure_pen.h"
#include "settings/measure_settings.h"

#include <QList>
#include <QPoint>
#include <QStringList>

class QFont;
class QPainter;

// The chain being drawn by the continuous line (kind 1) or polygon (kind 2) tool; kind 0: none.
// Points are picture points; for the continuous line they run P0, P1, A1, P2, A2, ...
struct MeasureChain {
    int kind = 0;
    QList<QPoint> points;
    QStringList labels;
};

// The window point of picture point p: (trunc(s * x - ox), trunc(s * y - oy)).
QPoint MeasureToWindow(QPoint p, double s, double ox, double oy);

// The distance between the tops of two label lines written in font, for the table's step
// tableStep (LabelLineStep of the font size): the font's own line height where the table's step
// is smaller, so that the lines of a label never overlap.
int LabelLineStepFor(const QFont& font, int tableStep);

// Draws, with antialiasing off, first the chain in progress (at least 2 points; the look of the
// settings), then every item of items from first to last in its own look. Picture point p lands
// on MeasureToWindow(p, s, ox, oy); pen widths, fonts and label line steps are not scaled.
// Label line k of an item is written with its top left corner at T(anchor) + (0, k * step),
// transparent, where step is LabelLineStepFor(the item's font, its lineStep). A continuous line
// gets its total line "T:" (decimals and unit of look).
void DrawMeasurements(QPainter& painter, double s, double ox, double oy,
                      const CMeasureList& items, const MeasureChain& chain,
                      const MeasureSettings& look);

// One stored measurement (look gives only the decimals and unit of the total line).
void DrawMeasureItem(QPainter& painter, const CMeasureItem& item, double s, double ox, double oy,
                     const MeasureSettings& look);

// The arc of the circle through three window points from p1 through p2 to p3, in the painter's
// pen; nothing when the points have no circle.
void DrawArcThroughThree(QPainter& painter, QPoint p1, QPoint p2, QPoint p3);

// Converting dialog template positions (dialog units) to pixels.
#pragma once

#include <QRect>

class QFontMetrics;

// Pixels per 4 horizontal and per 8 vertical dialog units for a dialog font: the average
// width of the 52 Latin letters (rounded) and the font's line height.
struct DialogBaseUnits {
    int x;
    int y;
};

DialogBaseUnits BaseUnitsOf(const QFontMetrics& metrics);

// A rectangle of dialog units in pixels: x and width scaled by base.x / 4, y and height by
// base.y / 8, each rounded to the nearest pixel.
QRect DialogUnitsToPixels(const QRect& units, DialogBaseUnits base);

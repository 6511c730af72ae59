/*
 * Converts dialog units to pixels: BaseUnitsOf measures a font once, and DialogUnitsToPixels
 * scales each rectangle coordinate by those base units through Scale, which rounds.
 */
#include "ui_common/dialog_units.h"

#include <QFontMetrics>

namespace {

int Scale(int value, int numerator, int denominator)
{
    // Rounded to the nearest, halves away from zero.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    // Example: Scale(1, 2, 4) gives (2 + 2) / 4 = 1, and Scale(-1, 2, 4) gives (-2 - 2) / 4 = -1.
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFontMetrics& metrics)
{
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average letter width; adding 1 and halving rounds it. For
    // example, 364 px gives 14, then 7.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(const QRect& units, DialogBaseUnits base)
{
    return {Scale(units.x(), base.x, 4), Scale(units.y(), base.y, 8),
            Scale(units.width(), base.x, 4), Scale(units.height(), base.y, 8)};
}

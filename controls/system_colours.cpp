/*
 * Maps the numeric colour indices to roles of the application palette, read again on each call so
 * a palette change shows on the next paint.
 */
#include "controls/system_colours.h"

#include <QGuiApplication>
#include <QPalette>

QColor GetSysColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case COLOR_APPWORKSPACE: return palette.color(QPalette::Active, QPalette::Mid);
    case COLOR_BTNFACE: return palette.color(QPalette::Active, QPalette::Button);
    case COLOR_BTNSHADOW: return palette.color(QPalette::Active, QPalette::Dark);
    // Grey text is the only entry taken from the Disabled group; all the others use Active.
    case COLOR_GRAYTEXT: return palette.color(QPalette::Disabled, QPalette::Text);
    case COLOR_BTNTEXT: return palette.color(QPalette::Active, QPalette::ButtonText);
    case COLOR_BTNHIGHLIGHT: return palette.color(QPalette::Active, QPalette::Light);
    case COLOR_3DDKSHADOW: return palette.color(QPalette::Active, QPalette::Shadow);
    case COLOR_3DLIGHT: return palette.color(QPalette::Active, QPalette::Midlight);
    case COLOR_INFOBK: return palette.color(QPalette::Active, QPalette::ToolTipBase);
    // Unknown indices give black rather than failing.
    default: return QColor(Qt::black);
    }
}

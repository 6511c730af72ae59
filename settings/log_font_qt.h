// Font records converted to and from Qt fonts (needs a QGuiApplication for font metrics).
#pragma once

#include "settings/measure_settings.h"

#include <QFont>

// The Qt font a record describes: face name, pixel height (a negative height is the character
// height, a positive one the cell height, 0 the font's own), average width as a stretch,
// weight, italic, underline, strike-out, pitch and family as style hints, quality as
// antialiasing. Escapement and orientation are left to the painter.
QFont FontFromLogFont(const LogFontW& record);

// The record of a Qt font: height as the negative pixel size, weight, italic, underline,
// strike-out, pitch and family, face name (cut to 31 units).
LogFontW LogFontFromFont(const QFont& font);

// The bold fixed-pitch font of the import notice: the stock fixed-pitch font at the given
// character height and average character width (pixels), weight 700, not italic.
QFont CreateBoldFont(int width, int height);

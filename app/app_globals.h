// Process-wide values of the application shell.
#pragma once

#include <QFont>
#include <QString>

#include <optional>

// Folder of the read-only program files (language files, help), no trailing '/'.
extern QString g_moduleDir;
// The calibration store: the per-user configuration folder + "/CalibrationIni.ini".
extern QString g_calibrationIniPath;
// The library picture folder ("<documents>/Lensora files/Picture").
extern QString g_pictureDir;
// Size of the open picture, width "X" height (for example "640X480"); empty at start.
extern QString g_sizeText;
// Bold font of the view's import notice; made at start-up, released when the window closes.
extern std::optional<QFont> g_boldFont;

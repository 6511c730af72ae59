// The program's stores and globals as at a first start, for window tests that make a new main
// window for every test function.
#pragma once

#include "app/app_globals.h"
#include "measure/calibration_store.h"
#include "measure/ui/cimageview.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QDir>
#include <QFile>
#include <QString>

// The settings store and the label font record become new files in folder, numbered run so
// that no test function sees another's; no language file, the default measurement settings, no
// calibration factor, zoom 1.
inline void ResetToFirstStart(const QDir& folder, int run)
{
    SetSettingsStorePath(folder.filePath(QStringLiteral("registry-%1.ini").arg(run)));
    SetLabelFontPath(folder.filePath(QStringLiteral("Measurefont-%1.ini").arg(run)));
    g_langFile.clear();
    g_settings = MeasureSettings{};
    g_calibrationFactor = 0.0;
    g_zoom = 1.0;
}

// Call after the window's start-up, which sets the paths: no stored calibration and an empty
// library picture folder. False when the folder cannot be emptied or made.
inline bool ClearLibraryAndCalibration()
{
    QFile::remove(g_calibrationIniPath);
    return QDir(g_pictureDir).removeRecursively() && QDir().mkpath(g_pictureDir);
}

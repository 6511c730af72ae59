/*
 * Storage for the shell's process-wide paths, picture size text and bold font.
 */
#include "app/app_globals.h"

QString g_moduleDir;
QString g_calibrationIniPath;
QString g_pictureDir;
QString g_sizeText;
std::optional<QFont> g_boldFont;

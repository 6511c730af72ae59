// Folders the program reads from and writes to.
#pragma once

#include <QString>

// Folder of the read-only files (language files, help): the executable's folder when it holds
// "English1252.ini" (a build tree), else <executable's folder>/../share/lensora when it holds it
// (an installed copy), otherwise the data folder of the configured prefix (<prefix>/share/lensora).
QString ProgramDataDir();

// Per-user folder of the files the program writes (settings store, label font, calibration
// store): $XDG_CONFIG_HOME/lensora, by default ~/.config/lensora. Created when missing.
QString UserConfigDir();

// The user's documents folder. Created when missing.
QString DocumentsDir();

// The per-user runtime folder ($XDG_RUNTIME_DIR), or the temporary folder when there is none.
QString RuntimeDir();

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

// Longest path of a local socket the program makes or connects to: a socket address holds 107
// bytes and a zero, and Qt's client refuses a path of 107 bytes.
inline constexpr qsizetype kMaxSocketPathBytes = 106;
// Longest name (of a lock or socket) RuntimeDir() leaves room for in a socket path.
inline constexpr qsizetype kMaxRuntimeNameBytes = 32;

// The folder of the single-instance lock and the hand-over socket, which only this user may
// enter: $XDG_RUNTIME_DIR when it is a private folder (see IsPrivateFolder) short enough for a
// socket address; otherwise "lensora-<uid>" in the temporary folder, or else in ~/.cache, made
// with mode 0700 and used only when it then is a private folder. Empty when none is.
QString RuntimeDir();

// True when path is absolute and names a folder itself (not a symbolic link to one) owned by
// this process's user with mode 0700 exactly.
bool IsPrivateFolder(const QString& path);

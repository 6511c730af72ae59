// Keeping a damaged file for the user instead of overwriting it.
#pragma once

#include <QString>

// Renames path to "<path>.corrupt-<yyyyMMdd-HHmmss>" (with "-1", "-2", ... added when that name
// is taken). Returns the new name, or an empty string when the file could not be moved.
QString MoveFileAside(const QString& path);

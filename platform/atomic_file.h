// Replacing a file without ever leaving it half written.
#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a temporary file beside path, flushes it to disk and renames it over path.
// Returns false on any failure; path is then untouched. The folder must exist.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

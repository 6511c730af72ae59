// Replacing a file without ever leaving it half written (Qt form of CAtomicWriter, which
// describes the rules: temporary in the same folder, checked writes, flush and sync before the
// rename, write-protected targets refused, links written through).
#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a temporary file beside path, flushes it to disk and renames it over path.
// Returns false on any failure; path is then untouched and, when reason is given, it receives
// the system's reason (for example "No space left on device"). The folder must exist.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

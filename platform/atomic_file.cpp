/*
 * Adapts the POSIX WriteFileAtomically to Qt types, turning its errno into a readable reason.
 */
#include "platform/atomic_file.h"

#include "platform/atomic_writer.h"

#include <QFile>

#include <cerrno>
#include <cstring>

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* reason)
{
    // An empty path counts as ENOENT without calling the writer; other paths are encoded with
    // QFile::encodeName.
    const int error = path.isEmpty()
                          ? ENOENT
                          : WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                                bytes.constData(), static_cast<size_t>(bytes.size()));
    if (error != 0 && reason)
        *reason = QString::fromLocal8Bit(std::strerror(error));
    return error == 0;
}

/*
 * Renames a file to a free name beside it, stamped with the local time in the fixed C locale.
 */
#include "platform/move_aside.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

QString MoveFileAside(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString stamp =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".corrupt-") + stamp;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target =
            attempt == 0 ? base : base + QLatin1Char('-') + QString::number(attempt);
        // A dangling link counts as taken even though exists() is false for it. After 1000 taken
        // names the result is empty.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // QFile::rename never replaces an existing target.
        return QFile::rename(path, target) ? target : QString();
    }
    return {};
}

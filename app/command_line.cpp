/*
 * Turns the program's arguments, in order, into absolute cleaned paths, skipping the program name
 * at index 0, empty arguments and URLs of schemes other than file.
 */
#include "app/command_line.h"

#include <QDir>
#include <QUrl>

QStringList CommandLineFiles(const QStringList& arguments, const QString& currentDir)
{
    QStringList files;
    const QDir base(currentDir);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty())
            continue;
        // The prefix test ignores case, and a file URL with an empty local path adds nothing.
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                files << QDir::cleanPath(url.toLocalFile());
            continue;
        }
        if (argument.contains(QLatin1String("://")))
            continue;
        files << QDir::cleanPath(base.absoluteFilePath(argument));
    }
    return files;
}

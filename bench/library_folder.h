// A library folder as a camera and its import fill it, for the benches: empty files under the
// camera's picture and clip names and some other files.
#pragma once

#include <QFile>
#include <QString>

// Makes pictures DSCI0000.JPG..., clips MOVI0000.AVI... and others notes000.txt... (all empty)
// in folder; false when a file cannot be made.
inline bool MakeLibraryFolder(const QString& folder, int pictures, int clips, int others)
{
    const auto touch = [&](const QString& name) {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly);
    };
    for (int i = 0; i < pictures; ++i) {
        if (!touch(QString::asprintf("DSCI%04d.JPG", i)))
            return false;
    }
    for (int i = 0; i < clips; ++i) {
        if (!touch(QString::asprintf("MOVI%04d.AVI", i)))
            return false;
    }
    for (int i = 0; i < others; ++i) {
        if (!touch(QString::asprintf("notes%03d.txt", i)))
            return false;
    }
    return true;
}

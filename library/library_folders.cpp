#include "library/library_folders.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The parent of a path without trailing '/': the text before the last '/', the root for a
// path directly below it, the current folder for a name without any '/'.
QString ParentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

bool MakeOneFolder(const QString& path)
{
    // A folder made meanwhile by someone else is as good as one made here.
    return QDir().mkdir(path) || IsDirectory(path);
}

} // namespace

bool IsDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir();
}

bool CreateDirectories(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (IsDirectory(path))
        return true;
    QString copy = path;
    if (copy.endsWith(QLatin1Char('/')))
        copy.chop(1);
    // The recursion ends at the nearest ancestor that exists as a folder, at the latest "/" or
    // the current folder; each level is shorter than the one before.
    const QString parent = ParentOf(copy);
    if (copy.isEmpty() || parent == copy || !CreateDirectories(parent))
        return false;
    return MakeOneFolder(copy);
}

QString SetupLibraryFolders(const QString& documentsDir)
{
    const QString dataRoot = documentsDir + QStringLiteral("/Lensora files");
    const QString pictureDir = documentsDir + QStringLiteral("/Lensora files/Picture");
    MakeOneFolder(dataRoot);
    MakeOneFolder(pictureDir);
    if (!IsDirectory(pictureDir))
        CreateDirectories(pictureDir);
    return pictureDir;
}

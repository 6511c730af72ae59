/*
 * Checks the library folder helpers against real folders in temporary directories. IsDirectory
 * must tell existing folders from files, missing names and empty input. CreateDirectories must
 * build every missing parent, accept folders that already exist, resolve relative names against
 * the current folder and fail where a file stands in the way. SetupLibraryFolders must make the
 * picture folder under a documents folder and return its path; each test works inside its own
 * QTemporaryDir, which removes what it made when it goes out of scope.
 */
#include "library/library_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A trailing slash and the root both count as folders, while a null or empty name answers false
// rather than standing for the current folder.
TEST(LibraryFolders, IsDirectoryTellsFoldersFromFilesAndNothing)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(IsDirectory(dir.path()));
    EXPECT_TRUE(IsDirectory(dir.path() + QStringLiteral("/")));
    EXPECT_TRUE(IsDirectory(QStringLiteral("/")));
    EXPECT_FALSE(IsDirectory(file.fileName()));
    EXPECT_FALSE(IsDirectory(dir.filePath(QStringLiteral("none"))));
    EXPECT_FALSE(IsDirectory(QString()));
    EXPECT_FALSE(IsDirectory(QStringLiteral("")));
}

TEST(LibraryFolders, CreateDirectoriesMakesEveryMissingParent)
{
    QTemporaryDir dir;
    struct Case {
        const char* path;
        bool trailingSlash;
    };
    // A trailing slash and a doubled slash must both work, and each path is made twice so that a
    // second call on folders that now exist must succeed as well.
    for (const Case& c : {Case{"a/b/c/d", false}, Case{"a/b/x", true}, Case{"a", false},
                          Case{"e/f//g", false}}) {
        SCOPED_TRACE(c.path);
        QString path = dir.filePath(QString::fromLatin1(c.path));
        if (c.trailingSlash)
            path += QLatin1Char('/');
        EXPECT_TRUE(CreateDirectories(path));
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_TRUE(CreateDirectories(path)); // existing folders are no error
    }
}

TEST(LibraryFolders, CreateDirectoriesFailsWhereAFileIsInTheWay)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A file on the way fails both below it and in its own place, and no folder is left behind
    // under it.
    EXPECT_FALSE(CreateDirectories(dir.filePath(QStringLiteral("plain/sub/deeper"))));
    EXPECT_FALSE(CreateDirectories(dir.filePath(QStringLiteral("plain"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("plain/sub"))));
    EXPECT_FALSE(CreateDirectories(QString()));
    EXPECT_FALSE(CreateDirectories(QStringLiteral("")));
}

TEST(LibraryFolders, CreateDirectoriesTakesRelativeNamesFromTheCurrentFolder)
{
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(CreateDirectories(QStringLiteral("rel")));
    EXPECT_TRUE(CreateDirectories(QStringLiteral("rel/one/two")));
    // The old current folder is put back before the check, which then finds the folders by their
    // absolute path under the temporary folder.
    QDir::setCurrent(saved);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("rel/one/two"))).isDir());
}

TEST(LibraryFolders, SetupMakesTheDataRootAndThePictureFolder)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkdir(documents));
    const QString picture = SetupLibraryFolders(documents);
    EXPECT_EQ(picture, documents + QStringLiteral("/Lensora files/Picture"));
    EXPECT_TRUE(QFileInfo(picture).isDir());
    // The path is Documents/Lensora files/Picture, and a second call finds both levels already
    // there and returns the same path.
    EXPECT_EQ(SetupLibraryFolders(documents), picture); // a second start changes nothing

    // A documents folder that vanished is made again with its parents.
    const QString gone = dir.filePath(QStringLiteral("gone/Documents"));
    EXPECT_TRUE(QFileInfo(SetupLibraryFolders(gone)).isDir());
}

} // namespace

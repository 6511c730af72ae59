// The library's listing rules on real folders: names, kinds of entries, names that are not
// text, and folders that cannot be listed.
#include "library/library_scan.h"

#include "platform/file_name.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// How Make creates each test entry on disk; Listed is which list ScanLibrary must put it in.
enum class Entry { File, Folder, LinkToFile, LinkToFolder, DanglingLink, Pipe };
enum class Listed { Picture, Clip, No };

struct Case {
    QByteArray name;  // the bytes of the name
    Entry entry;
    Listed listed;
};

QByteArray Bytes(const char* text)
{
    return QByteArray(text);
}

// Creates one entry named c.name inside folder and returns false on any system-call failure, so
// the caller can stop at once.
bool Make(const QByteArray& folder, const Case& c)
{
    const QByteArray path = folder + '/' + c.name;
    // Not read in this function: the links below are relative and resolve inside folder, where the
    // test creates .target beforehand.
    const QByteArray target = folder + "/.target";
    switch (c.entry) {
    case Entry::File: {
        FILE* f = std::fopen(path.constData(), "wb");
        return f != nullptr && std::fclose(f) == 0;
    }
    case Entry::Folder: return ::mkdir(path.constData(), 0700) == 0;
    case Entry::LinkToFile: return ::symlink(".target", path.constData()) == 0;
    // ".." points at the parent folder, so uplink.avi is a link to a folder with a clip name.
    case Entry::LinkToFolder: return ::symlink("..", path.constData()) == 0;
    // Points at a name that is never created, so the link resolves to nothing.
    case Entry::DanglingLink: return ::symlink("missing-target", path.constData()) == 0;
    case Entry::Pipe: return ::mkfifo(path.constData(), 0600) == 0;
    }
    // Reached only for a value outside the enum.
    return false;
}

QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// These expectations only pass if matching looks at the last three characters, case folded:
// "notajpg" and "jpg" count, while "y.jpeg", "x.jpg ", "x.jpg.bak" and "jp" do not.
TEST(LibraryScan, NameRules)
{
    struct NameCase {
        const char* name;
        bool picture;
        bool clip;
    };
    for (const NameCase& c : {
             NameCase{"x.jpg", true, false},     NameCase{"X.JPG", true, false},
             NameCase{"a.JpG", true, false},     NameCase{"notajpg", true, false},
             NameCase{"jpg", true, false},       NameCase{"jp", false, false},
             NameCase{"y.jpeg", false, false},   NameCase{"x.jpg.bak", false, false},
             NameCase{"clip.avi", false, true},  NameCase{"CLIP.AVI", false, true},
             NameCase{"movieavi", false, true},  NameCase{"photo.bmp", false, false},
             NameCase{"", false, false},         NameCase{"x.jpg ", false, false},
         }) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(IsPictureName(name), c.picture);
        EXPECT_EQ(IsClipName(name), c.clip);
    }
    // Letters that only look alike do not count.
    EXPECT_FALSE(IsClipName(QString::fromUtf8("x.av\u0131")));  // dotless i
    // Full-width letters fold to "JPG" under some Unicode case rules, but they must not match.
    EXPECT_FALSE(IsPictureName(QString::fromUtf8("x.\uff2a\uff30\uff27")));  // full-width
}

TEST(LibraryScan, ListsPicturesAndClipsOfOneLevel)
{
    // 240 'n' plus ".jpg" is 244 bytes, under the 255-byte name limit of common file systems.
    const QByteArray longName = QByteArray(240, 'n') + ".jpg";
    const Case cases[] = {
        {Bytes("x.jpg"), Entry::File, Listed::Picture},
        {Bytes("notajpg"), Entry::File, Listed::Picture},
        {Bytes("UPPER.JPG"), Entry::File, Listed::Picture},
        {Bytes(".hidden.jpg"), Entry::File, Listed::Picture},
        {Bytes("y.jpeg"), Entry::File, Listed::No},
        {Bytes("readme.txt"), Entry::File, Listed::No},
        {Bytes("clip.avi"), Entry::File, Listed::Clip},
        {Bytes("Second.AVI"), Entry::File, Listed::Clip},
        {Bytes("name with spaces.jpg"), Entry::File, Listed::Picture},
        {Bytes("Ünïcødé 写真.JPG"), Entry::File, Listed::Picture},
        {longName, Entry::File, Listed::Picture},
        {Bytes("folder.jpg"), Entry::Folder, Listed::No},
        {Bytes("sub"), Entry::Folder, Listed::No},
        {Bytes("link.jpg"), Entry::LinkToFile, Listed::Picture},
        {Bytes("uplink.avi"), Entry::LinkToFolder, Listed::No},
        {Bytes("dangling.jpg"), Entry::DanglingLink, Listed::No},
        {Bytes("pipe.jpg"), Entry::Pipe, Listed::No},
        // Latin-1 bytes, not UTF-8: listed by a text of their own, never confused with the
        // UTF-8 file whose name holds a replacement character.
        {Bytes("caf\xe9.jpg"), Entry::File, Listed::Picture},
        {Bytes("bad\xff.avi"), Entry::File, Listed::Clip},
        {Bytes("caf\xef\xbf\xbd.jpg"), Entry::File, Listed::Picture},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    {
        // The link target must exist before Make runs, or link.jpg would dangle; its own name ends
        // in neither jpg nor avi, so it is not listed.
        FILE* target = std::fopen((folder + "/.target").constData(), "wb");
        ASSERT_NE(target, nullptr);
        std::fclose(target);
    }
    QStringList pictures;
    QStringList clips;
    for (const Case& c : cases) {
        // The expected names go through FileNameText, so the listing must give the same text for
        // names whose bytes are not UTF-8.
        ASSERT_TRUE(Make(folder, c)) << c.name.constData();
        if (c.listed == Listed::Picture)
            pictures << FileNameText(c.name);
        else if (c.listed == Listed::Clip)
            clips << FileNameText(c.name);
    }
    // A file inside a sub-folder is one level too deep.
    ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("sub/deep.jpg"))).open(QIODevice::WriteOnly));

    const LibraryListing listing = ScanLibrary(dir.path());
    // Order is not part of the rule, so both sides are sorted before comparing.
    EXPECT_EQ(Sorted(listing.pictureNames), Sorted(pictures));
    EXPECT_EQ(Sorted(listing.clipNames), Sorted(clips));
    // Every listed name opens the file it came from.
    for (const QString& name : listing.pictureNames + listing.clipNames) {
        struct stat status {};
        EXPECT_EQ(::stat(FileNameBytes(dir.filePath(name)).constData(), &status), 0)
            << name.toStdString();
    }
}

TEST(LibraryScan, FolderWithAPathLongerThan260Characters)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    // Nests folders until the path is over 300 characters.
    while (folder.size() <= 300)
        folder += QStringLiteral("/a folder with a long name ü");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile(folder + QStringLiteral("/deep picture.jpg")).open(QIODevice::WriteOnly));
    const LibraryListing listing = ScanLibrary(folder);
    EXPECT_EQ(listing.pictureNames, QStringList{QStringLiteral("deep picture.jpg")});
    EXPECT_TRUE(listing.clipNames.isEmpty());
}

TEST(LibraryScan, FoldersThatCannotBeListedGiveNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Picture"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_TRUE(QFile(locked + QStringLiteral("/x.jpg")).open(QIODevice::WriteOnly));
    // Mode 0 removes every permission; it is restored at the end so QTemporaryDir can delete the
    // folder.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);

    const QString missing = dir.filePath(QStringLiteral("missing"));
    // A missing path, a regular file, a null QString and an empty QString must each give empty
    // lists without failing.
    const QStringList folders = {missing, file, QString(), QStringLiteral("")};
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const LibraryListing listing = ScanLibrary(folder);
        EXPECT_TRUE(listing.pictureNames.isEmpty());
        EXPECT_TRUE(listing.clipNames.isEmpty());
    }
    // The owner of a folder without permissions cannot list it (the super-user can).
    if (::geteuid() != 0) {
        EXPECT_TRUE(ScanLibrary(locked).pictureNames.isEmpty());
    }
    ::chmod(QFile::encodeName(locked).constData(), 0700);
}

}  // namespace

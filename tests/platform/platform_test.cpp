/*
 * Exercises the platform helpers on real files in temporary folders. It covers atomic writes that
 * either replace a file whole or leave it as it was, and moving a damaged file aside under a fresh
 * name. It also covers the config, documents, runtime and program data folders chosen from
 * environment variables, and turning raw file name bytes into text and back. Tests that change the
 * environment restore it, by hand or through EnvironmentValue, whose destructor puts the old value
 * back at the end of each scope.
 */
#include "platform/atomic_file.h"
#include "platform/file_name.h"
#include "platform/move_aside.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AtomicFile, WritesAndReplacesLeavingNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray("old")));
    // Nine bytes with a NUL inside replace the first contents, so the write must be binary and
    // must not stop at the NUL.
    ASSERT_TRUE(WriteFileAtomically(path, QByteArray("new\0bytes", 9)));
    EXPECT_EQ(ReadAll(path), QByteArray("new\0bytes", 9));
    // Hidden entries are listed too, so a leftover temporary file would show up as a second entry
    // even if it were hidden.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("a.ini")});
}

TEST(AtomicFile, FailureLeavesTheTargetUntouched)
{
    QTemporaryDir dir;
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(QStringLiteral("missing/a.ini")), "x"));
    EXPECT_FALSE(WriteFileAtomically(QString(), "x"));

    // A folder standing where the file should be is left alone.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(WriteFileAtomically(folder, "x"));
    // After the failed write the folder is still a folder and has not been replaced by a file.
    EXPECT_TRUE(QFileInfo(folder).isDir());

}

TEST(AtomicFile, AReadOnlyFolderKeepsTheOldContents)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(sub));
    const QString path = sub + QStringLiteral("/a.ini");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    // This is checked after the change, because a process that ignores folder permissions, such as
    // root, would write anyway and the test could not fail.
    const bool enforced = !QFileInfo(sub).isWritable();
    const bool written = WriteFileAtomically(path, "new");
    // Write permission comes back before any skip or check so that QTemporaryDir can still remove
    // the folder.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!enforced)
        GTEST_SKIP() << "running with privileges that ignore folder permissions";
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
}

TEST(MoveAside, KeepsEveryDamagedCopyUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    std::vector<QString> moved;
    for (const char* contents : {"first", "second"}) {
        ASSERT_TRUE(WriteFileAtomically(path, contents));
        // Each round writes new contents under the same name and moves the file aside. The two new
        // names must differ so the second move does not overwrite the first copy.
        moved.push_back(MoveFileAside(path));
        ASSERT_FALSE(moved.back().isEmpty());
        EXPECT_TRUE(moved.back().startsWith(path + QStringLiteral(".corrupt-")));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_NE(moved[0], moved[1]);
    EXPECT_EQ(ReadAll(moved[0]), QByteArray("first"));
    EXPECT_EQ(ReadAll(moved[1]), QByteArray("second"));
    EXPECT_TRUE(MoveFileAside(dir.filePath(QStringLiteral("none"))).isEmpty());
}

TEST(Paths, UserConfigDirFollowsXdgConfigHomeAndIsCreated)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("cfg")).toUtf8());
    const QString config = UserConfigDir();
    EXPECT_EQ(config, dir.filePath(QStringLiteral("cfg/lensora")));
    EXPECT_TRUE(QFileInfo(config).isDir());

    // A relative XDG_CONFIG_HOME is ignored, and the folder goes under the home folder's .config
    // instead.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(UserConfigDir(), QDir::homePath() + QStringLiteral("/.config/lensora"));
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(Paths, DocumentsAndRuntimeFoldersExist)
{
    EXPECT_TRUE(QFileInfo(DocumentsDir()).isDir());
    EXPECT_FALSE(RuntimeDir().isEmpty());
}

// Sets an environment variable for the life of the object (unset when value is null).
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QString* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The name is held as a pointer, so it must outlive the object; every use here passes a string
    // literal.
    const char* m_name;
    // This flag is kept apart from m_old so that a variable that was set to an empty value is
    // restored as set instead of being removed.
    bool m_had;
    QByteArray m_old;
};

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    // lstat reports on a link itself, not on its target. Only the permission, set-id and sticky
    // bits are kept, and 0 means the path could not be read.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(Paths, TheRuntimeFolderIsAlwaysPrivate)
{
    // Short folder names: a socket address holds 107 bytes.
    QTemporaryDir base(QStringLiteral("/tmp/rt-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    const QString shared = base.filePath(QStringLiteral("tmp"));
    const QString home = base.filePath(QStringLiteral("home"));
    const QString own = base.filePath(QStringLiteral("own"));
    for (const QString& folder : {shared, home, own})
        ASSERT_TRUE(QDir().mkpath(folder));
    // A shared temporary folder: everybody may make names in it.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    // TMPDIR and HOME point into the base folder, so both fallbacks, lensora-<euid> in the
    // temporary folder and .cache/lensora-<euid> in the home folder, land where the test can
    // inspect and change them.
    const EnvironmentValue tmpdir("TMPDIR", &shared);
    const EnvironmentValue homeDir("HOME", &home);
    const QString inShared = shared + QStringLiteral("/lensora-%1").arg(::geteuid());
    const QString inHome = home + QStringLiteral("/.cache/lensora-%1").arg(::geteuid());
    const QString open = base.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const QString linked = base.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(own, linked));
    // /tmp/rt-XXXXXX/own plus a slash and 70 characters makes 89 bytes. The folder is private, yet
    // the case table expects it to be turned down as too long for a socket.
    const QString tooLong = own + QLatin1Char('/') + QString(70, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(tooLong));
    ASSERT_EQ(::chmod(QFile::encodeName(tooLong).constData(), 0700), 0);

    struct Case {
        const char* what;
        std::optional<QString> session;  // XDG_RUNTIME_DIR, unset when none
        QString expected;
    } cases[] = {
        {"a private session folder", own, own},
        {"no session folder", std::nullopt, inShared},
        {"a session folder others may enter", open, inShared},
        {"a session folder that is a link", linked, inShared},
        {"a relative session folder", QStringLiteral("own"), inShared},
        {"a session folder too long for a socket", tooLong, inShared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without a session folder unsets XDG_RUNTIME_DIR, and the variable returns to its
        // old state at the end of each pass.
        const EnvironmentValue session("XDG_RUNTIME_DIR", c.session ? &*c.session : nullptr);
        EXPECT_EQ(RuntimeDir(), c.expected);
        // The folder that comes back, including a fallback made by RuntimeDir, must pass the
        // privacy check too.
        EXPECT_TRUE(IsPrivateFolder(c.expected));
    }

    // The name in the shared folder is not this user's private folder (someone else's, a link,
    // open to others): it is never used, the one in the home folder is.
    const EnvironmentValue session("XDG_RUNTIME_DIR", nullptr);
    // The three changes run in order on the same name. The second removes the folder the first
    // opened and puts a link there, and the third removes that link and makes a folder owned by
    // another id, which only root can do.
    struct Taken {
        const char* what;
        std::function<bool()> take;
    } taken[] = {
        {"open to others", [&] { return ::chmod(QFile::encodeName(inShared).constData(), 0777) == 0; }},
        {"a link to a private folder",
         [&] { return QDir(inShared).removeRecursively() && QFile::link(own, inShared); }},
        {"another user's", [&] {
             return ::geteuid() == 0 && QFile::remove(inShared) && QDir().mkdir(inShared) &&
                    ::chmod(QFile::encodeName(inShared).constData(), 0700) == 0 &&
                    ::chown(QFile::encodeName(inShared).constData(), 12345, 12345) == 0;
         }},
    };
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.what);
        if (!t.take()) {
            // A change that could not be made is accepted only for a non-root user, who cannot
            // give a folder to another owner.
            ASSERT_NE(::geteuid(), 0u);
            continue;  // only root can give a folder to another user
        }
        // Each time, the shared name is turned down and the home fallback is used instead, with
        // its mode exactly 0700.
        EXPECT_EQ(RuntimeDir(), inHome);
        EXPECT_EQ(ModeOf(inHome), 0700u);
        EXPECT_TRUE(IsPrivateFolder(inHome));
    }
}

TEST(Paths, ProgramDataDirFallsBackToTheInstalledFolder)
{
    // The test executable's folder holds no language file.
    EXPECT_EQ(ProgramDataDir(), QStringLiteral(LENSORA_TEST_DATA_DIR_INSTALLED));
}

// Every case requires a full round trip. Invalid bytes and a real replacement character must map
// to different texts, or FileNameBytes could not give each name its own bytes back.
TEST(FileName, EveryNameHasATextThatGivesItsBytesBack)
{
    struct Case {
        QByteArray bytes;
        QString shown;  // DisplayFileName of its text
    };
    const Case cases[] = {
        {"DSCI0001.JPG", QStringLiteral("DSCI0001.JPG")},
        {"/media/u/NO NAME/DCIM", QStringLiteral("/media/u/NO NAME/DCIM")},
        {"ünïcødé 写真.jpg", QString::fromUtf8("ünïcødé 写真.jpg")},
        {"📷.jpg", QString::fromUtf8("📷.jpg")},
        // A cut four-byte sequence before a whole one.
        {"\xf0\x9f📷", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd📷")},
        // A replacement character that is really in the name stays one.
        {"caf\xef\xbf\xbd.jpg", QString::fromUtf8("caf\xef\xbf\xbd.jpg")},
        // Latin-1, cut sequences, overlong forms, surrogates, beyond U+10FFFF, stray bytes.
        {"caf\xe9.jpg", QString::fromUtf8("caf\xef\xbf\xbd.jpg")},
        {"\xff\xfe.avi", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd.avi")},
        {"a\xe5\x86", QString::fromUtf8("a\xef\xbf\xbd\xef\xbf\xbd")},
        {"\xc0\xaf", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd")},
        {"\xed\xa0\x80x", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx")},
        {"\xf4\x90\x80\x80", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd")},
        {"\x80x\xbf", QString::fromUtf8("\xef\xbf\xbdx\xef\xbf\xbd")},
    };
    for (const Case& c : cases) {
        // Each case is named in failure messages by its bytes in hex, since many of them are not
        // printable.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        // FileNameBytes must give back the original bytes whether or not they are valid UTF-8,
        // while DisplayFileName must match the expected text for display.
        const QString text = FileNameText(c.bytes);
        EXPECT_EQ(FileNameBytes(text), c.bytes);
        EXPECT_EQ(DisplayFileName(text), c.shown);
        // Valid names are what Qt makes of them, both ways.
        if (QString::fromUtf8(c.bytes).toUtf8() == c.bytes) {
            // This is reached only for names that survive a UTF-8 round trip, and for those the
            // text must agree with Qt's own decoding and encoding.
            EXPECT_EQ(text, QFile::decodeName(c.bytes));
            EXPECT_EQ(FileNameBytes(text), QFile::encodeName(text));
        }
    }
    // Different names never share a text.
    EXPECT_NE(FileNameText("caf\xe9.jpg"), FileNameText("caf\xef\xbf\xbd.jpg"));
}

} // namespace

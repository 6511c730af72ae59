// The single-instance lock on real lock files: whatever a lock file left behind holds, a start
// takes it over; a lock held by a live holder is never taken; a lock file of another user is
// never used.
#include "platform/named_mutex.h"
#include "tests/support/other_user.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("{1C6780D1-4078-41fa-8F5F-8FCC82BD15DD}");

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The id of a process that has ended.
qint64 EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(NamedMutex, ALeftOverLockFileIsTakenOverWhateverItHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kName + QStringLiteral(".lock"));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    struct Case {
        const char* what;
        QByteArray contents;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("\xFF\xFEnot a lock\0\n\n", 15)},
        {"another host", "4242\nlensora\nsomewhere-else.example\n"},
        {"a process that ended", QByteArray::number(EndedProcess()) + "\nlensora\n" + host + '\n'},
        {"a live process that holds nothing", "1\nlensora\n" + host + '\n'},
        {"huge", QByteArray(1 << 20, '9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.contents), c.contents.size());
        file.close();

        auto first = std::make_unique<CNamedMutex>(kName, dir.path());
        EXPECT_TRUE(first->IsHeld());
        EXPECT_FALSE(first->AlreadyExists());
        EXPECT_EQ(ReadAll(path).split('\n').value(0), QByteArray::number(qint64(::getpid())));

        // While it is held, every other start is told so.
        const CNamedMutex second(kName, dir.path());
        EXPECT_TRUE(second.AlreadyExists());
        EXPECT_FALSE(second.IsHeld());

        // Released: the file is gone and the next start takes the lock.
        first.reset();
        EXPECT_FALSE(QFile::exists(path));
        const CNamedMutex third(kName, dir.path());
        EXPECT_TRUE(third.IsHeld());
    }
}

TEST(NamedMutex, WithoutAUsableLockFileTheProgramRunsUnguarded)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QString folder;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("missing"))},
        {"folder in the lock's place", dir.path()},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(kName + QStringLiteral(".lock")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CNamedMutex mutex(kName, c.folder);
        EXPECT_FALSE(mutex.IsHeld());
        EXPECT_FALSE(mutex.AlreadyExists());
    }
}

TEST(NamedMutex, ALockFileOfAnotherUserIsNeverUsed)
{
    CThrowawayUser other;
    if (!other.IsValid())
        GTEST_SKIP() << other.SkipReason();
    // A folder everybody may make files in, as a shared temporary folder.
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString path = dir.filePath(kName + QStringLiteral(".lock"));
    const QByteArray name = QFile::encodeName(path);

    // The other user makes the lock file, holds it, and waits until told to end.
    int ready[2];
    int stop[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    const int child = other.Start([&] {
        ::close(ready[0]);
        ::close(stop[1]);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0666);
        if (fd < 0 || ::fchmod(fd, 0666) != 0 || ::flock(fd, LOCK_EX) != 0)
            return 1;
        (void)::write(ready[1], "r", 1);
        char byte;
        (void)::read(stop[0], &byte, 1);
        return 0;
    });
    ASSERT_GT(child, 0);
    ::close(ready[1]);
    ::close(stop[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    struct stat foreign {};
    ASSERT_EQ(::stat(name.constData(), &foreign), 0);
    ASSERT_EQ(foreign.st_uid, other.Ids().uid);

    {
        // Not blocked by it: the program either holds a lock file of its own or runs unguarded.
        const CNamedMutex mutex(kName, dir.path());
        EXPECT_FALSE(mutex.AlreadyExists());
        struct stat held {};
        if (mutex.IsHeld()) {
            ASSERT_EQ(::stat(name.constData(), &held), 0);
            EXPECT_EQ(held.st_uid, ::geteuid());
            EXPECT_NE(held.st_ino, foreign.st_ino);
        }
    }
    ::close(stop[1]);
    EXPECT_EQ(FinishChild(child).value_or(-1), 0);
}

} // namespace

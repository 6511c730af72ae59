// The single-instance lock on real lock files: whatever a lock file left behind holds, a start
// takes it over; a lock held by a live holder is never taken.
#include "platform/named_mutex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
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

} // namespace

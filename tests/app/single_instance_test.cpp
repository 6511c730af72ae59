// Real processes of the program: the second start ends at once while the first runs (with or
// without a file to hand over), a lock left behind (by a killed process, or holding nothing,
// garbage or another host's name) does not block the next start, two starts racing give
// exactly one window, and a start clears the settings folder of temporaries that writes cut
// short left behind. A later start whose file the running copy does not take says so and ends
// with status 1. Another user who got first to the shared temporary folder neither blocks the
// start nor is sent a path.
#include "platform/hand_over_server.h"
#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/temporary_name.h"
#include "tests/support/other_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kLockName = QStringLiteral("{1C6780D1-4078-41fa-8F5F-8FCC82BD15DD}.lock");

// The process id written into the lock file, or -1.
qint64 LockOwner(const QString& folder = RuntimeDir())
{
    QFile file(folder + QLatin1Char('/') + kLockName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 pid = file.readLine().trimmed().toLongLong(&ok);
    return ok ? pid : -1;
}

void WriteLock(const QByteArray& contents)
{
    QFile file(RuntimeDir() + QLatin1Char('/') + kLockName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

// Starts the program; variables given an empty value are removed from its environment.
void Start(QProcess& process, const QStringList& arguments = {},
           const QList<std::pair<const char*, QString>>& variables = {},
           QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    process.setProgram(QStringLiteral(LENSORA_EXECUTABLE));
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : variables) {
        if (value.isEmpty())
            environment.remove(QString::fromLatin1(name));
        else
            environment.insert(QString::fromLatin1(name), value);
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(channels);
    process.start();
}

// A listening socket at path, open to every user (made in a child of another user).
int ListenAt(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0666) != 0 || ::listen(fd, 4) != 0)
        return -1;
    return fd;
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void secondStartEndsAtOnceAndAStaleLockDoesNotBlock()
    {
        QFile::remove(RuntimeDir() + QLatin1Char('/') + kLockName);

        QProcess first;
        Start(first);
        QVERIFY(first.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), first.processId(), 60000);

        QProcess second;
        Start(second);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(LockOwner(), first.processId());

        // Killed without a chance to release the lock: the file stays behind.
        const qint64 firstPid = first.processId();
        first.kill();
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(LockOwner(), firstPid);

        QProcess third;
        Start(third);
        QVERIFY(third.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), third.processId(), 60000);
        QCOMPARE(third.state(), QProcess::Running);

        QProcess fourth;
        Start(fourth);
        QVERIFY(fourth.waitForFinished(60000));
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(third.state(), QProcess::Running);

        third.kill();
        QVERIFY(third.waitForFinished(60000));
    }

    void startWithAFileRunsAndALaterStartWithAFileEndsAtOnce()
    {
        // Both programs are real: the first opens its file, the second hands its own over and
        // ends with status 0 while the first keeps running.
        QFile::remove(RuntimeDir() + QLatin1Char('/') + kLockName);
        QProcess first;
        Start(first, {QStringLiteral("/nowhere/first.jpg")});
        QVERIFY(first.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), first.processId(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(HandOverSocketPath(kLockName.chopped(5))),
                                 60000);

        QProcess second;
        Start(second, {QStringLiteral("/nowhere/second.bmp")});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(LockOwner(), first.processId());

        first.kill();
        QVERIFY(first.waitForFinished(60000));
    }

    void aLeftOverLockFileNeverBlocksTheStart_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\xFF garbage\n\n\n");
        QTest::newRow("another host") << QByteArray("4242\nlensora\nsomewhere-else.example\n");
        QTest::newRow("no process") << QByteArray("2147483646\nlensora\n\n");
    }
    void aLeftOverLockFileNeverBlocksTheStart()
    {
        QFETCH(QByteArray, contents);
        WriteLock(contents);
        QProcess process;
        Start(process);
        QVERIFY(process.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), process.processId(), 60000);
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
        QVERIFY(process.waitForFinished(60000));
    }

    void twoRacingStartsGiveExactlyOneWindow()
    {
        WriteLock(QByteArray());
        for (int round = 0; round < 3; ++round) {
            QProcess a;
            QProcess b;
            Start(a);
            Start(b);
            QVERIFY(a.waitForStarted());
            QVERIFY(b.waitForStarted());
            // One of them ends at once; the other holds the lock and keeps running.
            QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning ||
                                         b.state() == QProcess::NotRunning,
                                     60000);
            QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
            QProcess& running = &ended == &a ? b : a;
            QCOMPARE(ended.exitCode(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), running.processId(), 60000);
            QCOMPARE(running.state(), QProcess::Running);
            running.kill();
            QVERIFY(running.waitForFinished(60000));
        }
    }

    void aHandOverTheRunningCopyDoesNotTakeIsReported()
    {
        // The running copy: it holds the lock, but its socket drops every connection unheard.
        CNamedMutex lock(kLockName.chopped(5));
        QVERIFY(lock.IsHeld());
        QLocalServer deaf;
        QLocalServer::removeServer(HandOverSocketPath(kLockName.chopped(5)));
        QVERIFY(deaf.listen(HandOverSocketPath(kLockName.chopped(5))));
        connect(&deaf, &QLocalServer::newConnection, &deaf, [&deaf] {
            while (QLocalSocket* socket = deaf.nextPendingConnection())
                socket->abort();
        });

        QProcess second;
        Start(second, {QStringLiteral("/nowhere/x.jpg")}, {{"LC_ALL", QStringLiteral("C")}},
              QProcess::SeparateChannels);
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(second.readAllStandardError().contains(
                     "Lensora Pro is running but did not take the file /nowhere/x.jpg.\n"),
                 "the failure on standard error");
    }

    void anotherUserCanNeitherBlockTheStartNorReceiveAPath()
    {
        CThrowawayUser other;
        if (!other.IsValid())
            QSKIP(other.SkipReason().c_str());
        // Without a session runtime folder, in a shared temporary folder where the other user
        // got first: the private folder's name there, a lock held and sockets listening, in it
        // and in the temporary folder itself.
        QTemporaryDir shared(QStringLiteral("/tmp/si-XXXXXX"));
        QTemporaryDir home(QStringLiteral("/tmp/sh-XXXXXX"));
        QVERIFY(shared.isValid() && home.isValid());
        QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
        const QByteArray taken =
            QFile::encodeName(shared.filePath(QStringLiteral("lensora-%1").arg(::geteuid())));
        const QByteArray name = QFile::encodeName(kLockName.chopped(5));
        const QByteArray bases[] = {QFile::encodeName(shared.path()) + '/' + name,
                                    taken + '/' + name};
        const QByteArray locks[] = {bases[0] + ".lock", bases[1] + ".lock"};
        const QByteArray sockets[] = {bases[0] + ".socket", bases[1] + ".socket"};
        int ready[2];
        int stop[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(stop), 0);
        // Ends with the number of bytes the other user was sent (at most 254).
        const int child = other.Start([&] {
            ::close(ready[0]);
            ::close(stop[1]);
            if (::mkdir(taken.constData(), 0777) != 0 || ::chmod(taken.constData(), 0777) != 0)
                return 255;
            pollfd watched[3] = {{stop[0], POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
            for (int i = 0; i < 2; ++i) {
                const int lock = ::open(locks[i].constData(), O_RDWR | O_CREAT, 0666);
                watched[i + 1].fd = ListenAt(sockets[i]);
                if (lock < 0 || ::fchmod(lock, 0666) != 0 || ::flock(lock, LOCK_EX) != 0 ||
                    watched[i + 1].fd < 0)
                    return 255;
            }
            (void)::write(ready[1], "r", 1);
            int total = 0;
            for (;;) {
                if (::poll(watched, 3, -1) < 0)
                    return 255;
                if (watched[0].revents != 0)
                    return std::min(total, 254);
                for (size_t i = 1; i < 3; ++i) {
                    if (watched[i].revents == 0)
                        continue;
                    const int fd = ::accept(watched[i].fd, nullptr, nullptr);
                    char buffer[256];
                    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                        total += static_cast<int>(n);
                    if (fd >= 0)
                        ::close(fd);
                }
            }
        });
        QVERIFY(child > 0);
        ::close(ready[1]);
        ::close(stop[0]);
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);

        const QList<std::pair<const char*, QString>> environment = {
            {"TMPDIR", shared.path()}, {"HOME", home.path()}, {"XDG_RUNTIME_DIR", QString()}};
        QString folder;
        {
            // Where the program puts its lock with these variables.
            QList<QByteArray> saved;
            for (const auto& [variable, value] : environment)
                saved << qgetenv(variable);
            for (const auto& [variable, value] : environment)
                value.isEmpty() ? qunsetenv(variable) : qputenv(variable, QFile::encodeName(value));
            folder = RuntimeDir();
            for (qsizetype i = 0; i < environment.size(); ++i)
                qputenv(environment[i].first, saved[i]);
        }
        QCOMPARE(folder, home.filePath(QStringLiteral(".cache/lensora-%1").arg(::geteuid())));
        QVERIFY(IsPrivateFolder(folder));

        QProcess first;
        Start(first, {QStringLiteral("/nowhere/first.jpg")}, environment);
        QVERIFY(first.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(LockOwner(folder), first.processId(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QLatin1Char('/') +
                                                   kLockName.chopped(5) + ".socket"),
                                 60000);
        QProcess second;
        Start(second, {QStringLiteral("/nowhere/second.jpg")}, environment);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        QVERIFY(first.waitForFinished(60000));

        ::close(stop[1]);
        QCOMPARE(FinishChild(child).value_or(-1), 0);
    }

    void theStartRemovesStaleTemporariesOfTheSettingsFolder()
    {
        QFile::remove(RuntimeDir() + QLatin1Char('/') + kLockName);
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        const QDir config(UserConfigDir());
        const QString stale = QString::fromStdString(TemporaryNameFor("registry.ini", ended, 0));
        const QString other = QStringLiteral("notes.txt");
        for (const QString& name : {stale, other}) {
            QFile file(config.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left over");
        }

        QProcess process;
        Start(process);
        QVERIFY(process.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(LockOwner(), process.processId(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!config.exists(stale), 60000);
        QVERIFY(config.exists(other));
        process.kill();
        QVERIFY(process.waitForFinished(60000));
        QFile::remove(config.filePath(other));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"

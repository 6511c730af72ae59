// Real processes of the program: the second start ends at once while the first runs (with or
// without a file to hand over), a lock left behind (by a killed process, or holding nothing,
// garbage or another host's name) does not block the next start, two starts racing give
// exactly one window, and a start clears the settings folder of temporaries that writes cut
// short left behind.
#include "platform/hand_over_server.h"
#include "platform/paths.h"
#include "platform/temporary_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kLockName = QStringLiteral("{1C6780D1-4078-41fa-8F5F-8FCC82BD15DD}.lock");

// The process id written into the lock file, or -1.
qint64 LockOwner()
{
    QFile file(RuntimeDir() + QLatin1Char('/') + kLockName);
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

void Start(QProcess& process, const QStringList& arguments = {})
{
    process.setProgram(QStringLiteral(LENSORA_EXECUTABLE));
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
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

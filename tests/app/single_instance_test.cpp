// Two real processes of the program: the second start ends at once while the first runs (with
// or without a file to hand over), and a lock left by a killed process does not block the next
// start.
#include "platform/hand_over_server.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"

// Two real processes of the program: the second start ends at once while the first runs, and
// a lock left by a killed process does not block the next start.
#include "platform/paths.h"

#include <QFile>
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

void Start(QProcess& process)
{
    process.setProgram(QStringLiteral(LENSORA_EXECUTABLE));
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
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"

// The volume watcher: new removable volumes in mount order and every removal, from a mount
// table set by the test and from a real read-only loop mount seen through GIO.
#include "library/copy_worker.h"
#include "library/gio_mount_source.h"
#include "library/volume_watcher.h"

#include "tests/support/fake_mount_source.h"
#include "tests/support/mount_namespace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace {

bool g_inOwnMountNamespace = false;
std::string g_noNamespaceReason;

MountEntry Entry(const char* device, const char* path, const char* type, bool readOnly = false)
{
    return {QString::fromUtf8(device), QString::fromUtf8(path), QString::fromUtf8(type),
            readOnly};
}

QStringList Paths(const QSignalSpy& spy)
{
    QStringList paths;
    for (const QList<QVariant>& call : spy)
        paths << call.at(0).toString();
    return paths;
}

// Runs a program to its end; its output on failure goes to why.
bool Run(const QString& program, const QStringList& arguments, QString& why)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        why = program + ' ' + arguments.join(' ') + ": " + process.readAllStandardError();
        return false;
    }
    return true;
}

}  // namespace

class VolumeWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void reportsNewRemovableVolumesInMountOrderAndEveryRemoval()
    {
        auto table = std::make_shared<FakeMountSource::State>();
        table->mounts = {Entry("/dev/sda1", "/", "ext4"),
                         Entry("/dev/sdb1", "/media/u/OLD", "vfat")};
        // Removable here: what is mounted under /media.
        const auto underMedia = [](const MountEntry& e) {
            return e.mountPath.startsWith("/media/");
        };
        CVolumeWatcher watcher(std::make_unique<FakeMountSource>(table), underMedia);
        QSignalSpy arrived(&watcher, &CVolumeWatcher::volumeArrived);
        QSignalSpy removed(&watcher, &CVolumeWatcher::volumeRemoved);

        // What was mounted before the watcher is not new.
        watcher.Refresh();
        QCOMPARE(arrived.count(), 0);

        // Three mounts in one change: the two volumes in mount order, the tmpfs not.
        table->Set({Entry("/dev/sda1", "/", "ext4"), Entry("/dev/sdb1", "/media/u/OLD", "vfat"),
                    Entry("/dev/sdd1", "/media/u/NO NAME", "vfat"),
                    Entry("tmpfs", "/run/user/0", "tmpfs"),
                    Entry("/dev/sdc1", "/media/u/CAMERA", "vfat", true)});
        QCOMPARE(Paths(arrived), (QStringList{"/media/u/NO NAME", "/media/u/CAMERA"}));
        QCOMPARE(removed.count(), 0);

        // A remount read-only is the same volume; a change without a difference says nothing.
        table->Set({Entry("/dev/sda1", "/", "ext4"), Entry("/dev/sdb1", "/media/u/OLD", "vfat"),
                    Entry("/dev/sdd1", "/media/u/NO NAME", "vfat", true),
                    Entry("tmpfs", "/run/user/0", "tmpfs"),
                    Entry("/dev/sdc1", "/media/u/CAMERA", "vfat", true)});
        QCOMPARE(arrived.count(), 2);
        QCOMPARE(removed.count(), 0);

        // Removals of any kind; an arrival of the same change comes after them.
        table->Set({Entry("/dev/sda1", "/", "ext4"),
                    Entry("/dev/sdc1", "/media/u/CAMERA", "vfat", true),
                    Entry("/dev/sde1", "/media/u/OLD", "vfat")});
        QCOMPARE(Paths(removed),
                 (QStringList{"/media/u/OLD", "/media/u/NO NAME", "/run/user/0"}));
        QCOMPARE(Paths(arrived),
                 (QStringList{"/media/u/NO NAME", "/media/u/CAMERA", "/media/u/OLD"}));
    }

    void seesARealLoopMountUnderMedia()
    {
        if (!g_inOwnMountNamespace)
            QSKIP(qPrintable("mounting is not allowed here ("
                             + QString::fromStdString(g_noNamespaceReason)
                             + "); the real mount event is not tested"));
        const QString mkfs = QStandardPaths::findExecutable("mkfs.ext4", {"/usr/sbin", "/sbin"});
        if (mkfs.isEmpty())
            QSKIP("mkfs.ext4 (e2fsprogs) is missing; the real mount event is not tested");
        if (!QFileInfo("/media").isDir())
            QSKIP("there is no /media folder; the real mount event is not tested");

        // The card image: DCIM/100DSCIM with one picture.
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString content = temp.filePath("content/DCIM/100DSCIM");
        QVERIFY(QDir().mkpath(content));
        QFile picture(content + "/DSCI0001.JPG");
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("picture");
        picture.close();
        const QString image = temp.filePath("card.img");
        QFile imageFile(image);
        QVERIFY(imageFile.open(QIODevice::WriteOnly));
        QVERIFY(imageFile.resize(8 * 1024 * 1024));
        imageFile.close();
        QString why;
        QVERIFY2(Run(mkfs, {"-q", "-F", "-d", temp.filePath("content"), image}, why),
                 qPrintable(why));

        // A fresh /media of this namespace's own, so nothing of the machine's is touched.
        std::string reason;
        QVERIFY2(MountTmpfs("/media", 1024, reason), reason.c_str());
        struct UnmountAtEnd {
            QString folder;
            ~UnmountAtEnd() { Unmount(QFile::encodeName(folder).toStdString()); }
        } unmountMedia{"/media"};
        const QString mountPoint = "/media/LENSORA CARD";
        QVERIFY(QDir().mkpath(mountPoint));

        CVolumeWatcher watcher(std::make_unique<CGioMountSource>());
        QSignalSpy arrived(&watcher, &CVolumeWatcher::volumeArrived);
        QSignalSpy removed(&watcher, &CVolumeWatcher::volumeRemoved);
        {
            UnmountAtEnd unmountCard{mountPoint};
            QVERIFY2(Run("mount", {"-o", "loop,ro", image, mountPoint}, why), qPrintable(why));
            while (!Paths(arrived).contains(mountPoint))
                QVERIFY2(arrived.wait(10000), "no arrival reported for the loop mount");
            QCOMPARE(Paths(arrived).count(mountPoint), 1);
            // The card is mounted read-only; its pictures are copied all the same.
            const QString library = temp.filePath("library");
            const std::atomic<bool> stop{false};
            QCOMPARE(CopyWorker(CameraFolder(mountPoint), library, stop, {},
                                std::chrono::milliseconds(0))
                         .copied,
                     1);
            QFile copied(library + "/DSCI0001.JPG");
            QVERIFY(copied.open(QIODevice::ReadOnly));
            QCOMPARE(copied.readAll(), QByteArray("picture"));

            // A lazy unmount (umount -l) is a removal as any other.
            QVERIFY2(Run("umount", {"-l", mountPoint}, why), qPrintable(why));
            while (!Paths(removed).contains(mountPoint))
                QVERIFY2(removed.wait(10000), "no removal reported for the loop mount");
        }
    }
};

int main(int argc, char** argv)
{
    // Before any thread: the test's mounts stay invisible to the rest of the machine and go
    // with the process, whatever happens to it.
    g_inOwnMountNamespace = EnterPrivateMountNamespace(g_noNamespaceReason);
    QCoreApplication app(argc, argv);
    VolumeWatcherTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "volume_watcher_test.moc"

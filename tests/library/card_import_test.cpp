// The import's bookkeeping across threads: one end per import, on the user-interface thread,
// whatever ends it first; overlapping imports lose no file.
#include "library/card_import.h"

#include "tests/support/loop_volume.h"
#include "tests/support/mount_namespace.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace {

bool g_inOwnMountNamespace = false;
std::string g_noNamespaceReason;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

}  // namespace

class CardImportTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        m_library = m_temp->filePath(QStringLiteral("Documents/Lensora files/Picture"));
        QVERIFY(QDir().mkpath(m_library));
    }

    // A card folder with count files named prefix0.JPG, prefix1.JPG, ...
    QString MakeCard(const QString& name, const QString& prefix, int count)
    {
        const QString folder = m_temp->filePath(name + QStringLiteral("/DCIM/100DSCIM"));
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i)
            WriteFile(folder + QStringLiteral("/%1%2.JPG").arg(prefix).arg(i),
                      (prefix + QString::number(i)).toUtf8().repeated(1000));
        return folder;
    }

    void oneImportEndsOnceOnTheUserInterfaceThread()
    {
        const QString card = MakeCard(QStringLiteral("card"), QStringLiteral("DSCI"), 3);
        CCardImport import;
        import.SetLibraryFolder(m_library);
        QSignalSpy finished(&import, &CCardImport::copyFinished);
        QSignalSpy progress(&import, &CCardImport::copyProgress);
        QSignalSpy ended(&import, &CCardImport::workerEnded);
        bool finishedOnUiThread = false;
        connect(&import, &CCardImport::copyFinished, this, [&] {
            finishedOnUiThread = QThread::currentThread() == thread();
        });

        import.StartCopy(card);
        QVERIFY(import.IsCopying());
        QCOMPARE(import.CardFolder(), card);
        QVERIFY(ended.wait(10000));

        QCOMPARE(finished.count(), 1);
        QVERIFY(finishedOnUiThread);
        QVERIFY(!import.IsCopying());
        QVERIFY(import.CardFolder().isEmpty());
        QCOMPARE(Names(m_library), (QStringList{"DSCI0.JPG", "DSCI1.JPG", "DSCI2.JPG"}));
        QCOMPARE(ReadFile(m_library + "/DSCI1.JPG"), QByteArray("DSCI1").repeated(1000));
        QCOMPARE(ended.count(), 1);
        const auto report = ended.first().first().value<CopyReport>();
        QVERIFY(ended.first().at(1).toBool());
        QCOMPARE(report.found, 3);
        QCOMPARE(report.copied, 3);
        QCOMPARE(progress.count(), 4);
        QCOMPARE(progress.first(), (QVariantList{0, 3}));
        QCOMPARE(progress.last(), (QVariantList{3, 3}));
        QCOMPARE(CCardImport::ProgressText(2, 3, QStringLiteral("of")), QStringLiteral("2 of 3"));
    }

    void aRemovalEndsTheBookkeepingAndTheWorkerGoesOn()
    {
        const QString card = MakeCard(QStringLiteral("card"), QStringLiteral("P"), 5);
        CCardImport import;
        import.SetLibraryFolder(m_library);
        QSignalSpy finished(&import, &CCardImport::copyFinished);
        QSignalSpy progress(&import, &CCardImport::copyProgress);
        QSignalSpy ended(&import, &CCardImport::workerEnded);

        import.StartCopy(card);
        import.FinishCopy();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!import.IsCopying());
        import.FinishCopy();
        QCOMPARE(finished.count(), 1);
        QVERIFY(ended.wait(10000));

        // The worker's own end finds its import ended already; its progress is no one's.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress.count(), 0);
        QVERIFY(import.CardFolder().isEmpty());
        QCOMPARE(Names(m_library).size(), 5);
    }

    void aSecondCardWaitsItsTurnAndLosesNoFile()
    {
        const QString first = MakeCard(QStringLiteral("first"), QStringLiteral("A"), 12);
        const QString second = MakeCard(QStringLiteral("second"), QStringLiteral("B"), 3);
        // The same name on both cards.
        WriteFile(first + "/SAME.JPG", QByteArray("first card").repeated(5000));
        WriteFile(second + "/SAME.JPG", QByteArray("second card").repeated(4000));
        CCardImport import;
        import.SetLibraryFolder(m_library);
        QSignalSpy finished(&import, &CCardImport::copyFinished);
        QSignalSpy ended(&import, &CCardImport::workerEnded);
        QList<int> totals;
        connect(&import, &CCardImport::copyProgress, this,
                [&](int, int total) { totals << total; });

        import.StartCopy(first);
        import.StartCopy(second);
        // The first import's bookkeeping ends when the second starts; its worker goes on, and
        // the second card waits for it.
        QCOMPARE(finished.count(), 1);
        QVERIFY(import.IsCopying());
        QCOMPARE(import.CardFolder(), second);
        QCOMPARE(import.CopyingFolder(), first);
        while (ended.count() < 2)
            QVERIFY(ended.wait(10000));

        // One card after the other; the second import ended once.
        QCOMPARE(totals, QList<int>(14, 13) + QList<int>(5, 4));
        QCOMPARE(ended.at(0).at(0).value<CopyReport>().copied, 13);
        QVERIFY(!ended.at(0).at(1).toBool());
        QCOMPARE(ended.at(1).at(0).value<CopyReport>().renamed, 1);
        QVERIFY(ended.at(1).at(1).toBool());
        QCOMPARE(finished.count(), 2);
        QVERIFY(!import.IsCopying());
        QVERIFY(import.CardFolder().isEmpty());
        QVERIFY(import.CopyingFolder().isEmpty());
        const QStringList names = Names(m_library);
        QCOMPARE(names.size(), 17);
        for (const QString& name : names) {
            if (name.endsWith("SAME.JPG"))
                continue;
            const QString card = name.startsWith('A') ? first : second;
            QCOMPARE(ReadFile(m_library + '/' + name), ReadFile(card + '/' + name));
        }
        // Both pictures of the same name are kept, the later one under a new name.
        QCOMPARE(ReadFile(m_library + "/SAME.JPG"), ReadFile(first + "/SAME.JPG"));
        QCOMPARE(ReadFile(m_library + "/2-SAME.JPG"), ReadFile(second + "/SAME.JPG"));
    }

    void anUnmountedCardStopsItsCopyAndAWaitingOneIsDropped()
    {
        const QString first = MakeCard(QStringLiteral("first"), QStringLiteral("A"), 40);
        const QString second = MakeCard(QStringLiteral("second"), QStringLiteral("B"), 3);
        const QString volume = m_temp->filePath(QStringLiteral("first"));
        // A real card where the machine allows it, unmounted lazily (umount -l): its files can
        // still be read, so only the stop ends the copy.
        bool mounted = false;
        std::string why = g_noNamespaceReason;
        if (g_inOwnMountNamespace) {
            mounted = MountFolderAsVolume(QFile::encodeName(volume).toStdString(),
                                          QFile::encodeName(m_temp->filePath("first.img"))
                                              .toStdString(),
                                          why);
        }
        CCardImport import;
        import.SetLibraryFolder(m_library);
        // A pause that only the stop ends: the worker is in it when the card goes.
        import.SetPauseAfterFile(std::chrono::hours(1));
        QSignalSpy finished(&import, &CCardImport::copyFinished);
        QSignalSpy ended(&import, &CCardImport::workerEnded);
        connect(&import, &CCardImport::copyProgress, this, [&](int done) {
            if (done != 1)
                return;
            if (mounted)
                QVERIFY(Unmount(QFile::encodeName(volume).toStdString()));
            import.StopCopy(first);
            import.StopCopy(second);
        });

        // The stopped worker's thread has ended when its end is told.
        QList<bool> threadRunning;
        connect(&import, &CCardImport::workerEnded, this, [&] {
            for (const QThread* thread : import.findChildren<QThread*>())
                threadRunning << thread->isRunning();
        });

        import.StartCopy(first);
        import.StartCopy(second);
        QVERIFY(ended.wait(10000));

        QCOMPARE(threadRunning, QList<bool>{false});
        const auto report = ended.first().first().value<CopyReport>();
        QVERIFY(report.stopped);
        QCOMPARE(report.copied, 1);
        // The second card's import was dropped: no worker runs or waits, and the import ended.
        QVERIFY(ended.first().at(1).toBool());
        QCOMPARE(finished.count(), 2);
        QVERIFY(!import.IsCopying());
        QVERIFY(import.CopyingFolder().isEmpty());
        // What arrived is whole; no hidden temporary is left.
        const QStringList names = Names(m_library);
        QCOMPARE(names.size(), report.copied);
        for (const QString& name : names)
            QCOMPARE(ReadFile(m_library + '/' + name), name.chopped(4).toUtf8().repeated(1000));
        if (!mounted)
            QSKIP(("the copy ran from a folder, not a card: " + why).c_str());
    }

    void deletedDuringAnImportItStopsAndJoinsItsWorker()
    {
        const QString card = MakeCard(QStringLiteral("card"), QStringLiteral("C"), 40);
        auto import = std::make_unique<CCardImport>();
        import->SetLibraryFolder(m_library);
        // A pause that only the stop ends.
        import->SetPauseAfterFile(std::chrono::hours(1));
        QSignalSpy progress(import.get(), &CCardImport::copyProgress);
        int finishedAfterDelete = 0;
        import->StartCopy(card);
        // The first report (0 of 40) comes before any file is copied: wait for the first file.
        while (progress.isEmpty() || progress.last().at(0).toInt() < 1)
            QVERIFY(progress.wait(10000));
        const QPointer<QThread> worker = import->findChild<QThread*>();
        QVERIFY(worker != nullptr);
        QVERIFY(worker->isRunning());
        std::atomic<bool> workerFinished{false};
        connect(worker, &QThread::finished, worker, [&] { workerFinished = true; },
                Qt::DirectConnection);
        connect(import.get(), &CCardImport::copyFinished, this, [&] { ++finishedAfterDelete; });

        import.reset();

        // The worker's thread has ended and is gone with the import, the files it copied
        // are whole and its temporary is removed.
        QVERIFY(workerFinished);
        QVERIFY(worker.isNull());
        const QStringList names = Names(m_library);
        QVERIFY(!names.isEmpty() && names.size() < 40);
        for (const QString& name : names)
            QCOMPARE(ReadFile(m_library + '/' + name), name.chopped(4).toUtf8().repeated(1000));
        // Whatever the worker still sent goes nowhere.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(finishedAfterDelete, 0);
    }

    void aCardWithoutTheCameraFolderEndsAtOnce()
    {
        CCardImport import;
        import.SetLibraryFolder(m_library);
        QSignalSpy finished(&import, &CCardImport::copyFinished);
        QSignalSpy progress(&import, &CCardImport::copyProgress);
        import.StartCopy(m_temp->filePath(QStringLiteral("stick/DCIM/100DSCIM")));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.first(), (QVariantList{0, 0}));
        QVERIFY(Names(m_library).isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_library;
};

int main(int argc, char** argv)
{
    // Before any thread: the test's cards stay invisible to the machine.
    g_inOwnMountNamespace = EnterPrivateMountNamespace(g_noNamespaceReason);
    QCoreApplication app(argc, argv);
    CardImportTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "card_import_test.moc"

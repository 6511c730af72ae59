// The import's bookkeeping across threads: one end per import, on the user-interface thread,
// whatever ends it first; overlapping imports lose no file.
#include "library/card_import.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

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

    void aSecondCardDuringAnImportLosesNoFile()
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

        import.StartCopy(first);
        import.StartCopy(second);
        // The first import's bookkeeping ends when the second starts; its worker goes on.
        QCOMPARE(finished.count(), 1);
        QVERIFY(import.IsCopying());
        QCOMPARE(import.CardFolder(), second);
        while (ended.count() < 2)
            QVERIFY(ended.wait(10000));

        // The second import ended once; the first worker's end touched nothing.
        QCOMPARE(finished.count(), 2);
        QVERIFY(!import.IsCopying());
        QVERIFY(import.CardFolder().isEmpty());
        // The same name on both cards: both pictures are kept, one under a new name.
        const QStringList names = Names(m_library);
        QCOMPARE(names.size(), 17);
        for (const QString& name : names) {
            if (name.endsWith("SAME.JPG"))
                continue;
            const QString card = name.startsWith('A') ? first : second;
            QCOMPARE(ReadFile(m_library + '/' + name), ReadFile(card + '/' + name));
        }
        const QSet<QByteArray> same = {ReadFile(m_library + "/SAME.JPG"),
                                       ReadFile(m_library + "/2-SAME.JPG")};
        QCOMPARE(same, (QSet<QByteArray>{ReadFile(first + "/SAME.JPG"),
                                         ReadFile(second + "/SAME.JPG")}));
    }

    void deletedDuringAnImportItNeitherWaitsNorCrashes()
    {
        const QString card = MakeCard(QStringLiteral("card"), QStringLiteral("C"), 40);
        auto import = std::make_unique<CCardImport>();
        import->SetLibraryFolder(m_library);
        QSignalSpy progress(import.get(), &CCardImport::copyProgress);
        int finishedAfterDelete = 0;
        import->StartCopy(card);
        QVERIFY(progress.wait(10000));
        connect(import.get(), &CCardImport::copyFinished, this, [&] { ++finishedAfterDelete; });
        import.reset();
        // Whatever the worker still posts goes nowhere.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(finishedAfterDelete, 0);
        QVERIFY(Names(m_library).size() < 40);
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

QTEST_GUILESS_MAIN(CardImportTest)
#include "card_import_test.moc"

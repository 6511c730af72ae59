// The camera card import in the offscreen main window, with the volume watcher reading a mount
// table set by the test and a fake sysfs tree: the copy text over the picture, the greyed
// commands, the file count in the status bar, the files in the library and the tree afterwards.
#include "tests/app/watched_window.h"

#include "app/capp.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "camera/capture_still.h"
#include "library/card_import.h"
#include "library/volume_watcher.h"
#include "library/ui/cthumbnailbox.h"
#include "platform/file_name.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "tests/support/fake_mount_source.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/permission_checks.h"
#include "tests/support/when_modal.h"
#include "ui_common/cmessagedlg.h"

#include <QAction>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include <cstdio>

namespace {

// A card reader and a second one on USB, and the machine's own disk.
const FakeDisk kDisks[] = {
    {"pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdx", "1",
     {"sdx1", nullptr}},
    {"pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdy", "0",
     {"sdy1", nullptr}},
    {"pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0",
     {"sda1", "sda2"}},
};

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

// Pure green pixels of the widget as shown: the copy text.
int GreenPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += row[x] == qRgb(0, 255, 0);
    }
    return count;
}

QStringList Children(QTreeWidgetItem* item)
{
    QStringList labels;
    for (int i = 0; item != nullptr && i < item->childCount(); ++i)
        labels << item->child(i)->text(0);
    return labels;
}

// What the window shows while an import runs, taken at its first file count.
struct DuringImport {
    bool seen = false;
    int copying = -1;
    int greenPixels = 0;
    bool loadEnabled = true;
    bool menuLoadEnabled = true;
    QString pane3;
};

}  // namespace

class CardImportWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitLensoraResources();
        CApp::SetDialogColours();
        QVERIFY(m_temp.isValid());
        QVERIFY(MakeFakeSysfs(m_temp.filePath("sys"), kDisks));
        // The start-up view opens "TEST.JPG" in the current folder: a grey picture under the
        // copy text.
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(qRgb(128, 128, 128));
        QVERIFY(picture.save(m_temp.filePath("TEST.JPG"), "JPG"));
        m_savedFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_temp.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(m_savedFolder); }

    void init()
    {
        SetSettingsStorePath(m_temp.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        g_langFile.clear();
        m_table = std::make_shared<FakeMountSource::State>();
        m_table->mounts = {Mount("/dev/sda1", "/")};
    }

    // A volume at <temp>/<name>-<run> whose camera folder holds the files given.
    QString MakeVolume(const QString& name, const QStringList& files)
    {
        const QString root = m_temp.filePath(name + QStringLiteral("-%1").arg(m_run));
        const QString camera = root + QStringLiteral("/DCIM/100DSCIM");
        QDir().mkpath(camera);
        for (const QString& file : files)
            WriteFile(camera + '/' + file, (name + '/' + file).toUtf8().repeated(500));
        return root;
    }

    static QStringList Numbered(const QString& prefix, int count, const QString& ending)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << prefix + QString::number(i).rightJustified(4, '0') + ending;
        return names;
    }

    // Byte-wise: Qt cannot name a file whose name is not UTF-8.
    static void EmptyLibrary(const QString& folder)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(QFile::encodeName(folder).toStdString(), error))
            fs::remove_all(entry.path(), error);
    }

    void cameraCardIsCopiedWhileTheTextShowsAndTheCommandsAreGreyed()
    {
        const QString card = MakeVolume(
            "NO NAME", {"DSCI0001.JPG", "DSCI0002.JPG", "DSCI0003.jpg", "MOVI0004.AVI"});
        QDir().mkpath(card + "/DCIM/100DSCIM/sub");
        WriteFile(card + "/DCIM/100DSCIM/sub/DSCI0009.JPG", "in a sub-folder");
        const QString disk = MakeVolume("DATA", {"OTHER.JPG"});
        WatchedDlg dlg(m_table, m_temp.filePath("sys"));
        QVERIFY(dlg.OnInitDialog());
        QCOMPARE(dlg.View()->SizeText(), QStringLiteral("320X240"));
        EmptyLibrary(dlg.LibraryFolder());
        // A still captured from the live camera: numbered as the camera numbers the card.
        QImage frame(32, 24, QImage::Format_RGB888);
        frame.fill(Qt::red);
        QString captured;
        QCOMPARE(CaptureStill(frame, dlg.LibraryFolder(), &captured), CaptureResult::Saved);
        QCOMPARE(captured, dlg.LibraryFolder() + "/DSCI0001.JPG");
        const QByteArray capturedBytes = ReadFile(captured);
        QCOMPARE(GreenPixels(dlg.View()), 0);
        QVERIFY(dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled());
        DuringImport during;
        // Taken at the count of the last file, when the view has long had the begin notice
        // (the worker's first count may be queued before it).
        connect(dlg.Import(), &CCardImport::copyProgress, this, [&](int done, int total) {
            if (done != total)
                return;
            during = {true, g_copying, GreenPixels(dlg.View()),
                      dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled(),
                      FindMenuItem(dlg.Popup(0), ID_FILE_LOAD)->isEnabled(),
                      dlg.StatusBar()->Text(3)};
        });
        QSignalSpy finished(dlg.Import(), &CCardImport::copyFinished);

        // The machine's own disk and the card in one change: only the card is imported.
        m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sda2", disk),
                      Mount("/dev/sdx1", card)});
        QVERIFY(finished.wait(10000));

        QVERIFY(during.seen);
        QCOMPARE(during.copying, 1);
        QVERIFY(during.greenPixels > 0);
        QVERIFY(!during.loadEnabled);
        QVERIFY(!during.menuLoadEnabled);
        QCOMPARE(during.pane3, QStringLiteral("4 of 4"));

        QTRY_COMPARE(g_copying, 0);
        QCOMPARE(GreenPixels(dlg.View()), 0);
        QVERIFY(dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled());
        QVERIFY(FindMenuItem(dlg.Popup(0), ID_FILE_LOAD)->isEnabled());
        // The captured DSCI0001.JPG is kept; the card's is beside it under a new name.
        QCOMPARE(dlg.StatusBar()->Text(3), QStringLiteral("Copied 4 of 4; Under a new name: 1"));
        const QString library = dlg.LibraryFolder();
        QCOMPARE(Names(library), (QStringList{"2-DSCI0001.JPG", "DSCI0001.JPG", "DSCI0002.JPG",
                                              "DSCI0003.jpg", "MOVI0004.AVI"}));
        QCOMPARE(ReadFile(library + "/DSCI0001.JPG"), capturedBytes);
        QCOMPARE(ReadFile(library + "/2-DSCI0001.JPG"),
                 ReadFile(card + "/DCIM/100DSCIM/DSCI0001.JPG"));
        QCOMPARE(finished.count(), 1);

        auto* tree = qobject_cast<QTreeWidget*>(dlg.Control(IDC_TREE));
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Image"));
        QCOMPARE(Children(tree->topLevelItem(0)),
                 (QStringList{"2-DSCI0001.JPG", "DSCI0001.JPG", "DSCI0002.JPG", "DSCI0003.jpg"}));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Video"));
        QCOMPARE(Children(tree->topLevelItem(1)), QStringList{"MOVI0004.AVI"});
    }

    void pullingTheCardStopsTheCopyAndGivesTheCommandsBackAtOnce()
    {
        const QString card = MakeVolume("CARD", Numbered("P", 60, ".JPG"));
        WatchedDlg dlg(m_table, m_temp.filePath("sys"));
        QVERIFY(dlg.OnInitDialog());
        const QString library = dlg.LibraryFolder();
        EmptyLibrary(library);
        QSignalSpy finished(dlg.Import(), &CCardImport::copyFinished);
        QSignalSpy ended(dlg.Import(), &CCardImport::workerEnded);
        bool enabledAfterRemoval = false;
        connect(dlg.Import(), &CCardImport::copyProgress, this, [&](int done) {
            if (done != 1)
                return;
            m_table->Set({Mount("/dev/sda1", "/")});
            enabledAfterRemoval = dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled();
        });

        m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", card)});
        QVERIFY(ended.wait(20000));

        // The removal ended the import at once and stopped the worker after its file; the
        // worker's end rebuilt the tree from what arrived, whole and without hidden files.
        QVERIFY(enabledAfterRemoval);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!ended.first().at(1).toBool());
        QTRY_COMPARE(g_copying, 0);
        const QStringList names = Names(library);
        QVERIFY(!names.isEmpty() && names.size() < 60);
        for (const QString& name : names)
            QCOMPARE(ReadFile(library + '/' + name), ReadFile(card + "/DCIM/100DSCIM/" + name));
        auto* tree = qobject_cast<QTreeWidget*>(dlg.Control(IDC_TREE));
        QCOMPARE(Children(tree->topLevelItem(0)), names);
        QCOMPARE(dlg.StatusBar()->Text(3),
                 QStringLiteral("Copied %1 of 60").arg(names.size()));
    }

    void twoCardsInOneChangeAreTakenOneAfterTheOther()
    {
        const QString first = MakeVolume("FIRST", Numbered("A", 10, ".JPG"));
        const QString second = MakeVolume("SECOND", Numbered("B", 3, ".JPG"));
        WatchedDlg dlg(m_table, m_temp.filePath("sys"));
        QVERIFY(dlg.OnInitDialog());
        EmptyLibrary(dlg.LibraryFolder());
        QSignalSpy finished(dlg.Import(), &CCardImport::copyFinished);
        QSignalSpy ended(dlg.Import(), &CCardImport::workerEnded);
        QStringList pane3;
        connect(dlg.Import(), &CCardImport::copyProgress, this,
                [&] { pane3 << dlg.StatusBar()->Text(3); });

        m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", first),
                      Mount("/dev/sdy1", second)});
        while (ended.count() < 2)
            QVERIFY(ended.wait(20000));

        // The second card waited for the first: the counts never interleave. The second
        // import ended the first one's bookkeeping; its own end gave the commands back once;
        // no file of either card is lost.
        QStringList counts;
        for (int done = 0; done <= 10; ++done)
            counts << QStringLiteral("%1 of 10").arg(done);
        for (int done = 0; done <= 3; ++done)
            counts << QStringLiteral("%1 of 3").arg(done);
        QCOMPARE(pane3, counts);
        QCOMPARE(finished.count(), 2);
        QTRY_COMPARE(g_copying, 0);
        QVERIFY(dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled());
        QCOMPARE(Names(dlg.LibraryFolder()),
                 Numbered("A", 10, ".JPG") + Numbered("B", 3, ".JPG"));
        QCOMPARE(dlg.StatusBar()->Text(3), QStringLiteral("Copied 3 of 3"));
    }

    void aCardMountedDuringACopyWaitsItsTurn()
    {
        // The first card takes about two seconds (20 ms after each file); the second arrives
        // after its second file and starts half a second later.
        const QString first = MakeVolume("EARLY", Numbered("A", 100, ".JPG"));
        const QString second = MakeVolume("LATE", Numbered("B", 2, ".JPG"));
        WatchedDlg dlg(m_table, m_temp.filePath("sys"));
        QVERIFY(dlg.OnInitDialog());
        EmptyLibrary(dlg.LibraryFolder());
        QSignalSpy ended(dlg.Import(), &CCardImport::workerEnded);
        QStringList copying;
        connect(dlg.Import(), &CCardImport::copyProgress, this, [&](int done, int total) {
            if (done == total || done == 0)
                copying << dlg.Import()->CopyingFolder();
            if (done == 2 && total == 100)
                m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", first),
                              Mount("/dev/sdy1", second)});
        });
        // The second import begins while the first card is being copied.
        QStringList atSecondStart;
        connect(dlg.Import(), &CCardImport::copyFinished, this, [&] {
            atSecondStart << dlg.Import()->CopyingFolder() << dlg.Import()->CardFolder();
        });

        m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", first)});
        while (ended.count() < 2)
            QVERIFY(ended.wait(20000));

        const QString firstCamera = first + "/DCIM/100DSCIM";
        const QString secondCamera = second + "/DCIM/100DSCIM";
        QCOMPARE(atSecondStart.mid(0, 2), (QStringList{firstCamera, secondCamera}));
        QCOMPARE(copying, (QStringList{firstCamera, firstCamera, secondCamera, secondCamera}));
        QCOMPARE(Names(dlg.LibraryFolder()),
                 Numbered("A", 100, ".JPG") + Numbered("B", 2, ".JPG"));
    }

    void aCopyThatMissesFilesSaysWhyInAMessageAndPane3_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("said");
        QTest::newRow("camera folder a link out of the card")
            << 0
            << QStringLiteral("DCIM/100DSCIM on the card is a link or lies on another volume: "
                              "nothing was copied.");
        QTest::newRow("a card file that cannot be read")
            << 1 << QStringLiteral("Copied 1 of 2; DSCI0002.JPG: Permission denied");
        QTest::newRow("a read-only library")
            << 2 << QStringLiteral("Copied 0 of 1; DSCI0001.JPG: Permission denied");
    }

    void aCopyThatMissesFilesSaysWhyInAMessageAndPane3()
    {
        QFETCH(int, layout);
        QFETCH(QString, said);
        const QString card = MakeVolume("FAULTY", {"DSCI0001.JPG"});
        const QString camera = card + "/DCIM/100DSCIM";
        WatchedDlg dlg(m_table, m_temp.filePath("sys"));
        QVERIFY(dlg.OnInitDialog());
        const QString library = dlg.LibraryFolder();
        EmptyLibrary(library);
        if (layout == 0) {
            const QString outside = m_temp.filePath(QStringLiteral("outside-%1").arg(m_run));
            QVERIFY(QDir().rename(card + "/DCIM", outside));
            QVERIFY(QFile::link(outside, card + "/DCIM"));
        } else if (layout == 1) {
            QVERIFY(WriteFile(camera + "/DSCI0002.JPG", "unreadable"));
            QVERIFY(QFile::setPermissions(camera + "/DSCI0002.JPG", {}));
        } else {
            QVERIFY(QFile::setPermissions(library, QFile::ReadOwner | QFile::ExeOwner));
        }
        QString message;
        WhenModal<CMessageDlg>([&](CMessageDlg* dialog) {
            message = dialog->TextControl()->toPlainText();
            QTest::mouseClick(dialog->Button(CMessageDlg::IDOK), Qt::LeftButton);
        });
        QSignalSpy ended(dlg.Import(), &CCardImport::workerEnded);
        {
            // The worker starts on this thread's permission checks.
            PermissionChecksOn checks;
            m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", card)});
            QVERIFY(ended.wait(10000));
        }
        QTRY_VERIFY(!message.isEmpty());
        QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(message, QStringLiteral("Not every file was copied from the camera.\n")
                              + QString(said).replace(QStringLiteral("; "), QStringLiteral("\n")));
        QCOMPARE(dlg.StatusBar()->Text(3), said);
        QCOMPARE(Names(library), layout == 1 ? QStringList{"DSCI0001.JPG"} : QStringList());
        QVERIFY(dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled());
        // Nothing on the card is touched.
        QCOMPARE(ReadFile((layout == 0 ? m_temp.filePath(QStringLiteral("outside-%1").arg(m_run))
                                       : card + "/DCIM")
                          + "/100DSCIM/DSCI0001.JPG"),
                 QByteArray("FAULTY/DSCI0001.JPG").repeated(500));
    }

    void aNameThatIsNotUtf8IsListedAndOpensItsOwnFile()
    {
        const QString card = MakeVolume("LATIN", {"DSCI0001.JPG"});
        // A picture of the card whose name is Latin-1, beside one whose UTF-8 name shows the
        // same text: each keeps its own bytes.
        const QByteArray camera = QFile::encodeName(card + "/DCIM/100DSCIM/");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 255));
        QVERIFY(picture.save(card + "/blue.jpg", "JPG"));
        QCOMPARE(::rename(QFile::encodeName(card + "/blue.jpg").constData(),
                          (camera + "caf\xe9 0007.JPG").constData()),
                 0);
        QVERIFY(WriteFile(card + "/DCIM/100DSCIM/caf\uFFFD 0008.JPG", "not a picture"));
        WatchedDlg dlg(m_table, m_temp.filePath("sys"));
        QVERIFY(dlg.OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QString library = dlg.LibraryFolder();
        EmptyLibrary(library);
        QSignalSpy ended(dlg.Import(), &CCardImport::workerEnded);

        m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", card)});
        QVERIFY(ended.wait(10000));

        auto* tree = qobject_cast<QTreeWidget*>(dlg.Control(IDC_TREE));
        QCOMPARE(Children(tree->topLevelItem(0)),
                 (QStringList{"caf\uFFFD 0007.JPG", "caf\uFFFD 0008.JPG", "DSCI0001.JPG"}));
        QTreeWidgetItem* item = tree->topLevelItem(0)->child(0);
        tree->scrollToItem(item);
        const QPoint point =
            tree->viewport()->mapTo(&dlg, tree->visualItemRect(item).center());
        QTest::mouseDClick(dlg.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);

        // The view opened the Latin-1 file itself; its number is read as from any name.
        QCOMPARE(dlg.View()->SizeText(), QStringLiteral("64X48"));
        QCOMPARE(FileNameBytes(dlg.View()->Path()),
                 QFile::encodeName(library) + "/caf\xe9 0007.JPG");
        QCOMPARE(dlg.PictureNumber(), 7);
        QCOMPARE(dlg.StatusBar()->Text(0), QStringLiteral("caf\uFFFD 0007.JPG"));
        QVERIFY(dlg.Thumbnail()->Preview() != nullptr);
    }

    void theHiddenFileOfAKilledImportGoesAtTheNextStart()
    {
        QString library;
        {
            WatchedDlg first(m_table, m_temp.filePath("sys"));
            QVERIFY(first.OnInitDialog());
            library = first.LibraryFolder();
            EmptyLibrary(library);
        }
        // What an import killed in the middle of a file leaves: its temporary, named after a
        // process that no longer runs.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        const QString leftover = QStringLiteral("/.lensora-import-%1-0").arg(pid);
        QVERIFY(WriteFile(library + leftover, "half a picture"));
        QVERIFY(WriteFile(library + "/DSCI0001.JPG", "a picture"));

        WatchedDlg next(m_table, m_temp.filePath("sys"));
        QVERIFY(next.OnInitDialog());

        QCOMPARE(Names(library), QStringList{"DSCI0001.JPG"});
    }

    void closingTheWindowDuringAnImportStopsAndJoinsTheCopy()
    {
        const QString card = MakeVolume("LONG", Numbered("L", 60, ".JPG"));
        WatchedDlg dlg(m_table, m_temp.filePath("sys"));
        QVERIFY(dlg.OnInitDialog());
        EmptyLibrary(dlg.LibraryFolder());
        QSignalSpy progress(dlg.Import(), &CCardImport::copyProgress);
        m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", card)});
        QVERIFY(progress.wait(10000));
        const QPointer<QThread> worker = dlg.Import()->findChild<QThread*>();
        QVERIFY(worker != nullptr);
        std::atomic<bool> workerFinished{false};
        connect(worker, &QThread::finished, worker, [&] { workerFinished = true; },
                Qt::DirectConnection);

        dlg.close();

        QCOMPARE(dlg.Import(), nullptr);
        QCOMPARE(dlg.View(), nullptr);
        // The copy's thread ended before the window went; what it copied is whole, and no
        // hidden temporary is left.
        QVERIFY(workerFinished);
        QVERIFY(worker.isNull());
        const QString library = dlg.LibraryFolder();
        const QStringList names = Names(library);
        QVERIFY(names.size() < 60);
        for (const QString& name : names)
            QCOMPARE(ReadFile(library + '/' + name), ReadFile(card + "/DCIM/100DSCIM/" + name));
        // Whatever the worker still sent reaches no window.
        QCoreApplication::processEvents();
        // A card pulled after the close ends nothing.
        m_table->Set({Mount("/dev/sda1", "/")});
        QCoreApplication::processEvents();
    }

private:
    QTemporaryDir m_temp;
    QString m_savedFolder;
    int m_run = 0;
    std::shared_ptr<FakeMountSource::State> m_table;
};

QTEST_MAIN(CardImportWindowTest)
#include "card_import_window_test.moc"

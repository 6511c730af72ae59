// The live camera in the offscreen main window, with test pattern cameras (real videotestsrc
// pipelines and frames): Live Camera following the devices and the import, the live picture
// and its panes, the size list, captures written as JPEG files into the library and shown in
// the tree, Capture and measure, the camera unplugged, the ways out of the live view and the
// messages of the faults.
#include "tests/app/watched_window.h"

#include "app/app_globals.h"
#include "app/capp.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "camera/camera_mode.h"
#include "camera/live_camera.h"
#include "camera/ui/ccamerachoicedlg.h"
#include "camera/ui/ccamerasizelist.h"
#include "camera/ui/cliveview.h"
#include "library/card_import.h"
#include "library/ui/clibrarytree.h"
#include "library/ui/cthumbnailbox.h"
#include "library/volume_watcher.h"
#include "measure/calibration_store.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "tests/support/fake_mount_source.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/when_modal.h"
#include "ui_common/cmessagedlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>

namespace {

// 640x480 is the largest size at 15 frames per second or more.
const std::vector<CameraMode> kModes = {
    {1280, 960, 10, 1}, {640, 480, 30, 1}, {320, 240, 30, 1}};

// A card reader on USB and the machine's own disk.
const FakeDisk kDisks[] = {
    {"pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdx", "1",
     {"sdx1", nullptr}},
    {"pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0",
     {"sda1", "sda2"}},
};

// The toolbar widget that shows the action for id, so that tests press the real button rather than
// trigger the action.
QWidget* Button(const CMainDlg& dlg, int id)
{
    return dlg.ToolBar()->widgetForAction(dlg.ToolBar()->Action(id));
}

void Click(const CMainDlg& dlg, int id)
{
    // A real mouse click, which goes through the button's own handling.
    QTest::mouseClick(Button(dlg, id), Qt::LeftButton);
}

// Live Camera as the user sees it; the menu item and the toolbar button must agree.
bool LiveCameraEnabled(const CMainDlg& dlg)
{
    const bool button = dlg.ToolBar()->Action(ID_FILE_LIVE_CAMERA)->isEnabled();
    const bool item = FindMenuItem(dlg.Popup(0), ID_FILE_LIVE_CAMERA)->isEnabled();
    return button && item;
}

// This is not the negation of LiveCameraEnabled: when the button and the menu item disagree, both
// helpers return false, so a mismatch fails either check.
bool LiveCameraGreyed(const CMainDlg& dlg)
{
    const bool button = dlg.ToolBar()->Action(ID_FILE_LIVE_CAMERA)->isEnabled();
    const bool item = FindMenuItem(dlg.Popup(0), ID_FILE_LIVE_CAMERA)->isEnabled();
    return !button && !item;
}

QStringList Names(const QString& folder)
{
    // Files only, hidden ones included, sorted by name. The expected lists rely on this order
    // (DSCI9999.jpg before IMG0050.JPG).
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void EmptyFolder(const QString& folder)
{
    // Afterwards the folder exists and is empty, whether or not it existed before.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

QStringList Panes(const CMainDlg& dlg)
{
    return {dlg.StatusBar()->Text(0), dlg.StatusBar()->Text(1), dlg.StatusBar()->Text(2)};
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    // Compares red, green and blue separately; alpha is ignored.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The window's point that shows the frame's pixel (x, y).
QPoint ShownAt(const QRect& fit, const QSize& frame, int x, int y)
{
    // Maps the centre of the frame pixel into the fitted rectangle. With fit (0, 0, 1280, 960) and
    // a 640-wide frame, x 45 gives 91*1280/1280 = 91, the middle of the screen pixels 90 to 92.
    return {fit.x() + (2 * x + 1) * fit.width() / (2 * frame.width()),
            fit.y() + (2 * y + 1) * fit.height() / (2 * frame.height())};
}

// Runs action on the next message dialog and closes it; the text shown, through *text.
QTimer* OnMessage(QString* text)
{
    // Callers ignore the returned timer; they arm this before the action that opens the modal
    // message.
    return WhenModal<CMessageDlg>([text](CMessageDlg* message) {
        *text = message->TextControl()->toPlainText();
        message->Button(CMessageDlg::IDOK)->click();
    });
}

}  // namespace

// Qt Test calls initTestCase once, init before each slot, and cleanupTestCase at the end.
class CameraWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitLensoraResources();
        CApp::SetDialogColours();
        QVERIFY(m_temp.isValid());
        // The fake sysfs tree holds the card reader on USB and the internal disk; each window gets
        // its path.
        QVERIFY(MakeFakeSysfs(m_temp.filePath("sys"), kDisks));
        // The start-up view opens "TEST.JPG" of the current folder: the picture shown before
        // and after the live view.
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(qRgb(128, 128, 128));
        QVERIFY(picture.save(m_temp.filePath("TEST.JPG"), "JPG"));
        m_savedFolder = QDir::currentPath();
        // The current folder moves to the temporary folder so the start-up view finds TEST.JPG;
        // cleanupTestCase restores the saved folder.
        QVERIFY(QDir::setCurrent(m_temp.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(m_savedFolder); }

    void init()
    {
        // A new settings file for each test (registry-1.ini, registry-2.ini, ...), so values such
        // as the last camera do not carry over between tests.
        SetSettingsStorePath(m_temp.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        g_langFile.clear();
        // A fresh mount table for each test, holding only the root on sda1. The card test later
        // adds the card with Set, and the window sees the change through the shared state.
        m_table = std::make_shared<FakeMountSource::State>();
        m_table->mounts = {Mount("/dev/sda1", "/")};
    }

    // A started window with an empty library folder.
    std::unique_ptr<WatchedDlg> NewWindow()
    {
        auto dlg = std::make_unique<WatchedDlg>(m_table, m_temp.filePath("sys"));
        // nullptr when initialisation fails; each test checks for that first.
        if (!dlg->OnInitDialog())
            return nullptr;
        // Emptied after OnInitDialog so capture numbering starts from DSCI0001 in every test.
        EmptyFolder(dlg->LibraryFolder());
        ClearCalibrationStore(g_calibrationIniPath);
        return dlg;
    }

    void liveCameraFollowsTheDevicesAndTheImport()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        QVERIFY(LiveCameraGreyed(*dlg));
        const QString id = dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        // QTRY keeps polling until the device change has reached the window.
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        QVERIFY(dlg->Cameras()->RemoveDevice(id));
        QTRY_VERIFY(LiveCameraGreyed(*dlg));
        dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));

        // A camera card's import greys it until its end.
        const QString card = m_temp.filePath(QStringLiteral("CARD-%1").arg(m_run));
        QDir().mkpath(card + "/DCIM/100DSCIM");
        for (int i = 1; i <= 3; ++i)
            QVERIFY(WriteFile(card + QStringLiteral("/DCIM/100DSCIM/DSCI%1.JPG")
                                         .arg(i, 4, 10, QLatin1Char('0')),
                              QByteArray(20000, 'x')));
        bool enabledDuringImport = true;
        int counts = 0;
        // The flag stays true only while the item is never greyed at a progress signal, so a false
        // value means it was greyed during the copy. A count above zero keeps the check from
        // passing with no signals at all.
        connect(dlg->Import(), &CCardImport::copyProgress, this, [&] {
            ++counts;
            enabledDuringImport = enabledDuringImport && !LiveCameraGreyed(*dlg);
        });
        QSignalSpy finished(dlg->Import(), &CCardImport::copyFinished);
        // Mounting sdx1, the partition behind the USB card reader, starts the import.
        m_table->Set({Mount("/dev/sda1", "/"), Mount("/dev/sdx1", card)});
        QVERIFY(finished.wait(10000));
        QVERIFY(counts > 0);
        QVERIFY(!enabledDuringImport);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
    }

    void liveViewShowsThePatternAndThePanes()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        QTRY_VERIFY(!Button(*dlg, ID_FILE_CAPTURE)->isVisible());
        const QStringList panesBefore = Panes(*dlg);

        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(dlg->IsLive());
        QVERIFY(dlg->LiveCamera()->IsRunning());
        QVERIFY(!dlg->View()->isVisible());
        // The live view takes the place and size of the view frame.
        QCOMPARE(dlg->LiveView()->geometry(), dlg->Control(IDC_VIEW_FRAME)->geometry());
        // 640x480 is chosen over 1280x960, whose 10 fps is below the 15 fps floor.
        QCOMPARE(Panes(*dlg), (QStringList{"Microscope", "640X480", "30 fps"}));
        QCOMPARE(dlg->LiveCamera()->Mode(), (CameraMode{640, 480, 30, 1}));
        QTRY_VERIFY(Button(*dlg, ID_FILE_CAPTURE)->isVisible());
        QVERIFY(dlg->ToolBar()->Action(ID_FILE_LIVE_CAMERA)->isChecked());
        QVERIFY(FindMenuItem(dlg->Popup(0), ID_FILE_CAPTURE)->isEnabled());
        // The picture commands have nothing to work on meanwhile; the library, the languages,
        // the manual and Exit stay, also after a change of language.
        const auto checkCommands = [&dlg] {
            QVERIFY(!dlg->ToolBar()->Action(ID_IMAGE_ZOOM_IN)->isEnabled());
            QVERIFY(!dlg->ToolBar()->Action(ID_MEASURE_LINE)->isEnabled());
            QVERIFY(!FindMenuItem(dlg->Popup(1), ID_IMAGE_ZOOM_IN)->isEnabled());
            QVERIFY(!FindMenuItem(dlg->Popup(0), ID_FILE_SAVE_AS)->isEnabled());
            QVERIFY(dlg->ToolBar()->Action(ID_FILE_LOAD)->isEnabled());
            QVERIFY(FindMenuItem(dlg->Popup(0), ID_FILE_EXIT)->isEnabled());
            QVERIFY(FindMenuItem(dlg->Popup(4), ID_LANGUAGE_ENGLISH)->isEnabled());
            QVERIFY(FindMenuItem(dlg->Popup(5), ID_HELP_ABOUT)->isEnabled());
            QVERIFY(LiveCameraEnabled(*dlg));
            QVERIFY(FindMenuItem(dlg->Popup(0), ID_FILE_CAPTURE)->isEnabled());
        };
        checkCommands();
        // A language change rebuilds the menus, so the old pop-up pointer differs once the change
        // is done; the commands are then checked again.
        QMenu* oldMenu = dlg->Popup(0);
        FindMenuItem(dlg->Popup(4), ID_LANGUAGE_ENGLISH)->trigger();
        QTRY_VERIFY(dlg->Popup(0) != oldMenu);
        QVERIFY(dlg->IsLive());
        checkCommands();

        // New frames keep coming and are painted.
        const qint64 first = dlg->LiveView()->Frame().cacheKey();
        QSignalSpy frames(dlg->LiveCamera(), &CLiveCamera::FrameReady);
        QVERIFY(frames.wait(5000));
        // A new frame image has a new cache key, so this shows the view was repainted.
        QTRY_VERIFY(dlg->LiveView()->Frame().cacheKey() != first);

        // The shown pixels are the pattern's (the colour bars of the upper two thirds), scaled
        // to fit with the proportions kept; the bands beside them are black.
        const QImage frame = dlg->LiveCamera()->LatestFrame().convertToFormat(
            QImage::Format_RGB32);
        QCOMPARE(frame.size(), QSize(640, 480));
        const QImage shown = dlg->LiveView()->grab().toImage().convertToFormat(
            QImage::Format_RGB32);
        const QRect fit = FitFrame(frame.size(), shown.size());
        // Fitting with the proportions kept fills the window in at least one direction.
        QVERIFY(fit.width() == shown.width() || fit.height() == shown.height());
        for (int bar = 0; bar < 7; ++bar) {
            // The middle of each of seven equal bars: bar 0 gives 1*640/14 = 45, bar 1 gives 137
            // and bar 6 gives 594. Row 160 lies in the upper two thirds (rows below 320).
            const int x = (2 * bar + 1) * 640 / 14;
            const QRgb expected = frame.pixel(x, 160);
            const QRgb seen = shown.pixel(ShownAt(fit, frame.size(), x, 160));
            QVERIFY2(Near(seen, expected, 12), qPrintable(QStringLiteral("bar %1").arg(bar)));
        }
        // White-grey, then yellow: the pattern, not a plain picture.
        const QRgb whiteBar = frame.pixel(45, 160);
        const QRgb yellowBar = frame.pixel(137, 160);
        QVERIFY(qRed(whiteBar) > 150 && qBlue(whiteBar) > 150);
        QVERIFY(qRed(yellowBar) > 150 && qBlue(yellowBar) < 60);
        // With bands left and right, the point is midway across the left band; otherwise it lies
        // just below the fitted frame.
        const QPoint band = fit.x() > 0 ? QPoint(fit.x() / 2, shown.height() / 2)
                                        : QPoint(shown.width() / 2, fit.bottom() + 2);
        // The colour is checked only when there is room for a band: more than one pixel at the
        // side, or a row below the frame.
        if (fit.x() > 1 || fit.bottom() + 2 < shown.height())
            QCOMPARE(shown.pixel(band), qRgb(0, 0, 0));

        // Another size from the list restarts the camera at it.
        CCameraSizeList* sizes = dlg->SizeList();
        QVERIFY(sizes->isVisible());
        QCOMPARE(sizes->count(), 3);
        QCOMPARE(sizes->currentText(), QStringLiteral("640X480  30 fps"));
        // Down moves to the next row of the list, 320x240, and the camera restarts at that mode.
        QTest::keyClick(sizes, Qt::Key_Down);
        QCOMPARE(dlg->LiveCamera()->Mode(), (CameraMode{320, 240, 30, 1}));
        QVERIFY(dlg->LiveCamera()->IsRunning());
        QCOMPARE(Panes(*dlg), (QStringList{"Microscope", "320X240", "30 fps"}));
        QTRY_COMPARE(dlg->LiveView()->Frame().size(), QSize(320, 240));

        // Live Camera again ends it: the pipeline stops, the picture and the panes come back.
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(!dlg->IsLive());
        QVERIFY(!dlg->LiveCamera()->IsRunning());
        QVERIFY(dlg->View()->isVisible());
        // 320X240 is the size of TEST.JPG, so this is the start-up picture back in place, not the
        // last camera size.
        QCOMPARE(dlg->View()->SizeText(), QStringLiteral("320X240"));
        QCOMPARE(Panes(*dlg), panesBefore);
        QTRY_VERIFY(!Button(*dlg, ID_FILE_CAPTURE)->isVisible());
        QVERIFY(!dlg->ToolBar()->Action(ID_FILE_LIVE_CAMERA)->isChecked());
        QVERIFY(dlg->ToolBar()->Action(ID_IMAGE_ZOOM_IN)->isEnabled());
        QVERIFY(LiveCameraEnabled(*dlg));
    }

    void spaceCapturesTheNextNumberIntoTheLibrary()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(dlg->IsLive());
        const QString library = dlg->LibraryFolder();
        // The live view must hold the focus so the Space key reaches it.
        QCOMPARE(dlg->focusWidget(), dlg->LiveView());

        QTest::keyClick(dlg->LiveView(), Qt::Key_Space);
        QCOMPARE(Names(library), QStringList{"DSCI0001.JPG"});
        const QString first = library + "/DSCI0001.JPG";
        QImageReader reader(first);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage still = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(still.size(), QSize(640, 480));
        const QImage frame =
            dlg->LiveCamera()->LatestFrame().convertToFormat(QImage::Format_RGB32);
        for (int bar = 0; bar < 7; ++bar) {
            const int x = (2 * bar + 1) * 640 / 14;
            // A wider tolerance than on screen, since the still went through lossy JPEG.
            QVERIFY(Near(still.pixel(x, 160), frame.pixel(x, 160), 24));
        }
        // The tree shows it selected, with its thumbnail; the live view goes on.
        auto* tree = qobject_cast<QTreeWidget*>(dlg->Control(IDC_TREE));
        QVERIFY(tree->currentItem() != nullptr);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("DSCI0001.JPG"));
        QCOMPARE(tree->currentItem()->parent(), dlg->Tree()->Root(0));
        QVERIFY(dlg->Thumbnail()->Preview() != nullptr);
        QCOMPARE(dlg->Thumbnail()->Preview()->GetWidth(), 640);
        QVERIFY(dlg->IsLive());
        QVERIFY(dlg->LiveCamera()->IsRunning());

        // Numbered after the highest of the camera's names; other names do not count.
        QVERIFY(QFile::copy(first, library + "/DSCI0012.JPG"));
        QVERIFY(WriteFile(library + "/DSCI9999.jpg", "not of the camera's form"));
        QVERIFY(WriteFile(library + "/IMG0050.JPG", "another camera"));
        // The contents of DSCI0012 are kept so the capture can be shown not to overwrite it.
        const QByteArray twelve = [&] {
            QFile file(library + "/DSCI0012.JPG");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The toolbar's Capture button does the same.
        Click(*dlg, ID_FILE_CAPTURE);
        QCOMPARE(Names(library), (QStringList{"DSCI0001.JPG", "DSCI0012.JPG", "DSCI0013.JPG",
                                              "DSCI9999.jpg", "IMG0050.JPG"}));
        QCOMPARE(QImageReader(library + "/DSCI0013.JPG").format(), QByteArray("jpeg"));
        QFile twelveFile(library + "/DSCI0012.JPG");
        QVERIFY(twelveFile.open(QIODevice::ReadOnly));
        QCOMPARE(twelveFile.readAll(), twelve);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("DSCI0013.JPG"));
        QVERIFY(dlg->IsLive());

        // A missing library folder is made again.
        QVERIFY(QDir(library).removeRecursively());
        QTest::keyClick(dlg->LiveView(), Qt::Key_Space);
        QCOMPARE(Names(library), QStringList{"DSCI0001.JPG"});
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("DSCI0001.JPG"));
    }

    void captureMessages()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(dlg->IsLive());
        const QString library = dlg->LibraryFolder();

        // After DSCI9999.JPG no number is left: a message, and nothing is written.
        QVERIFY(WriteFile(library + "/DSCI9999.JPG", "the last one"));
        QString text;
        OnMessage(&text);
        QTest::keyClick(dlg->LiveView(), Qt::Key_Space);
        QCOMPARE(text, QStringLiteral("No picture number is left: DSCI9999.JPG exists. Move "
                                      "pictures out of the library folder to capture again."));
        QCOMPARE(Names(library), QStringList{"DSCI9999.JPG"});
        QVERIFY(dlg->IsLive());

        // A folder that cannot be made: "Save failed", and no file anywhere.
        const QString saved = g_pictureDir;
        const QString blocker = m_temp.filePath(QStringLiteral("blocker-%1").arg(m_run));
        QVERIFY(WriteFile(blocker, "a file where a folder would be"));
        // A path beneath a plain file, so the folder cannot be created.
        g_pictureDir = blocker + "/Picture";
        text.clear();
        OnMessage(&text);
        QTest::keyClick(dlg->LiveView(), Qt::Key_Space);
        // Restored straight after the key press, before any QCOMPARE can return early and leave
        // the global changed.
        g_pictureDir = saved;
        QCOMPARE(text, QStringLiteral("Save failed"));
        QVERIFY(QFileInfo(blocker).isFile());
        QCOMPARE(Names(library), QStringList{"DSCI9999.JPG"});
        QVERIFY(dlg->IsLive());
    }

    void captureAndMeasureOpensTheStillWithItsCalibration()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        // A stored factor of 12.5, which the calibration edit must show once the capture opens.
        QVERIFY(StoreCalibrationFactor(g_calibrationIniPath, QStringLiteral("1"), 12.5));
        dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(dlg->IsLive());

        FindMenuItem(dlg->Popup(0), ID_FILE_CAPTURE_MEASURE)->trigger();
        QTRY_VERIFY(!dlg->IsLive());
        const QString path = dlg->LibraryFolder() + "/DSCI0001.JPG";
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(!dlg->LiveCamera()->IsRunning());
        QVERIFY(dlg->View()->isVisible());
        QCOMPARE(dlg->View()->Path(), path);
        QCOMPARE(dlg->View()->SizeText(), QStringLiteral("640X480"));
        // Picture number 1 matches the name DSCI0001.JPG.
        QCOMPARE(dlg->PictureNumber(), 1);
        QCOMPARE(qobject_cast<QLineEdit*>(dlg->Control(IDC_CALIBRATION_EDIT))->text(),
                 QStringLiteral("12.5"));
        QCOMPARE(dlg->StatusBar()->Text(0), QStringLiteral("DSCI0001.JPG"));
        QCOMPARE(dlg->StatusBar()->Text(1), QStringLiteral("640X480"));
        auto* tree = qobject_cast<QTreeWidget*>(dlg->Control(IDC_TREE));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("DSCI0001.JPG"));
        QVERIFY(dlg->ToolBar()->Action(ID_MEASURE_LINE)->isEnabled());
        QTRY_VERIFY(!Button(*dlg, ID_FILE_CAPTURE)->isVisible());
        // Cleared so the factor does not reach later tests.
        ClearCalibrationStore(g_calibrationIniPath);
    }

    void unpluggedCameraStopsTheViewAndSaysSo()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        const QString id = dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(dlg->IsLive());

        QVERIFY(dlg->Cameras()->RemoveDevice(id));
        QTRY_VERIFY(!dlg->IsLive());
        QVERIFY(!dlg->LiveCamera()->IsRunning());
        // The first pane carries the removal notice, while the picture view returns.
        QCOMPARE(dlg->StatusBar()->Text(0), QStringLiteral("The camera was removed."));
        QVERIFY(dlg->View()->isVisible());
        QTRY_VERIFY(LiveCameraGreyed(*dlg));
        QTRY_VERIFY(!Button(*dlg, ID_FILE_CAPTURE)->isVisible());
        QVERIFY(dlg->ToolBar()->Action(ID_IMAGE_ZOOM_IN)->isEnabled());
    }

    void openingAPictureOrClosingTheWindowStopsThePipeline()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        const QString id = dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), kModes);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        // The file is copied, then Load reads the library, so the tree lists DSCI0005 before the
        // live view starts.
        QVERIFY(QFile::copy(m_temp.filePath("TEST.JPG"), dlg->LibraryFolder() + "/DSCI0005.JPG"));
        QVERIFY(dlg->OnCommand(ID_FILE_LOAD));
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(dlg->IsLive());

        // A double click on a picture of the tree opens it in place of the live view.
        auto* tree = qobject_cast<QTreeWidget*>(dlg->Control(IDC_TREE));
        QTreeWidgetItem* item = dlg->Tree()->Root(0)->child(0);
        QCOMPARE(item->text(0), QStringLiteral("DSCI0005.JPG"));
        // The item's centre is mapped from the tree's viewport into window coordinates, so the
        // double click can go to the window handle.
        const QPoint point =
            tree->viewport()->mapTo(dlg.get(), tree->visualItemRect(item).center());
        QTest::mouseDClick(dlg->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
        QTRY_VERIFY(!dlg->IsLive());
        QVERIFY(!dlg->LiveCamera()->IsRunning());
        QCOMPARE(dlg->View()->Path(), dlg->LibraryFolder() + "/DSCI0005.JPG");
        QVERIFY(dlg->View()->isVisible());
        QCOMPARE(dlg->StatusBar()->Text(0), QStringLiteral("DSCI0005.JPG"));

        // Closing the window in the live view stops the camera's source from producing.
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(dlg->IsLive());
        // The source is kept before closing, because the window drops its own pointer.
        CTestPatternSource* cameras = dlg->Cameras();
        QSignalSpy frames(dlg->LiveCamera(), &CLiveCamera::FrameReady);
        QVERIFY(frames.wait(5000));
        // The guarded pointer becoming null shows that the live camera object was deleted, not
        // merely stopped.
        QPointer<CLiveCamera> camera = dlg->LiveCamera();
        // Frames have already been produced, so the close has a running source to stop.
        QVERIFY(cameras->FramesProduced(id) > 0);
        dlg->close();
        QVERIFY(camera.isNull());
        QCOMPARE(dlg->LiveCamera(), nullptr);
        QCOMPARE(dlg->CameraSource(), nullptr);
    }

    void faultsOfTheDeviceAreExplained_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The kind is stored as an int column and cast back in the test.
        QTest::newRow("busy") << int(TestDeviceKind::Busy)
                              << "The camera is in use by another program. Close that program "
                                 "and try again.";
        QTest::newRow("no size") << int(TestDeviceKind::NoConvertibleSize)
                                 << "The camera offers no picture size this program can show.";
    }

    void faultsOfTheDeviceAreExplained()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        auto dlg = NewWindow();
        QVERIFY(dlg);
        const auto deviceKind = static_cast<TestDeviceKind>(kind);
        const std::vector<CameraMode> modes =
            deviceKind == TestDeviceKind::NoConvertibleSize ? std::vector<CameraMode>{} : kModes;
        dlg->Cameras()->AddDevice(QStringLiteral("Microscope"), modes, QStringLiteral("smpte"),
                                  deviceKind);
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        const QStringList panesBefore = Panes(*dlg);
        QString text;
        // Armed before the click, since the message is modal and the click does not return until
        // it closes.
        OnMessage(&text);
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QTRY_COMPARE(text, message);
        QVERIFY(!dlg->IsLive());
        QVERIFY(!dlg->LiveCamera()->IsRunning());
        QVERIFY(dlg->View()->isVisible());
        // A failed start leaves the panes as they were before.
        QCOMPARE(Panes(*dlg), panesBefore);
        QVERIFY(LiveCameraEnabled(*dlg));
    }

    void severalCamerasAreChosenOnceThenRemembered()
    {
        auto dlg = NewWindow();
        QVERIFY(dlg);
        dlg->Cameras()->AddDevice(QStringLiteral("Scope A"), kModes);
        dlg->Cameras()->AddDevice(QStringLiteral("Scope B"), kModes, QStringLiteral("red"));
        QTRY_VERIFY(LiveCameraEnabled(*dlg));
        // Both devices must be known before the first click, or the choice list could show only
        // one.
        QTRY_COMPARE(dlg->CameraSource()->Devices().size(), size_t(2));

        QStringList listed;
        WhenModal<CCameraChoiceDlg>([&listed](CCameraChoiceDlg* choice) {
            for (int i = 0; i < choice->List()->count(); ++i)
                listed << choice->List()->item(i)->text();
            // Row 1 is Scope B, the second camera added; its red pattern is checked below.
            choice->List()->setCurrentRow(1);
            QTest::mouseClick(choice->OkButton(), Qt::LeftButton);
        });
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QCOMPARE(listed, (QStringList{"Scope A", "Scope B"}));
        QVERIFY(dlg->IsLive());
        QCOMPARE(dlg->StatusBar()->Text(0), QStringLiteral("Scope B"));
        QCOMPARE(ReadLastCamera(), QStringLiteral("Scope B"));
        const QImage red = dlg->LiveCamera()->LatestFrame().convertToFormat(QImage::Format_RGB32);
        // The centre pixel of the red pattern, within 8 of pure red.
        QVERIFY(Near(red.pixel(320, 240), qRgb(255, 0, 0), 8));
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(!dlg->IsLive());

        // The next time the camera last used is taken without asking.
        bool asked = false;
        // This catches any dialog at all; deleting it afterwards keeps it from acting in later
        // steps.
        QTimer* guard = WhenModal<QDialog>([&asked](QDialog* dialog) {
            asked = true;
            dialog->reject();
        });
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(!asked);
        delete guard;
        QVERIFY(dlg->IsLive());
        QCOMPARE(dlg->StatusBar()->Text(0), QStringLiteral("Scope B"));

        // Cancel in the list starts nothing.
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(WriteLastCamera(QString()));
        // Cancelling the choice must leave the camera stopped.
        WhenModal<CCameraChoiceDlg>([](CCameraChoiceDlg* choice) { choice->reject(); });
        Click(*dlg, ID_FILE_LIVE_CAMERA);
        QVERIFY(!dlg->IsLive());
        QVERIFY(!dlg->LiveCamera()->IsRunning());
    }

private:
    // Holds the fake sysfs, TEST.JPG, the settings files, the card folders and the blocker file.
    QTemporaryDir m_temp;
    QString m_savedFolder;
    // Counts the tests run, to give each test its own settings file and folders.
    int m_run = 0;
    // Shared with each window's fake mount source, so Set changes what that window sees.
    std::shared_ptr<FakeMountSource::State> m_table;
};

QTEST_MAIN(CameraWindowTest)
#include "camera_window_test.moc"

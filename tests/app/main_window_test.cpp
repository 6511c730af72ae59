// The main window offscreen: start-up, placement on every resize, display modes, status
// panes, key handling, the view's news and the close sequence.
#include "tests/app/test_window.h"

#include "app/app_globals.h"
#include "app/capp.h"
#include "app/control_layout.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "library/ui/clibrarytree.h"
#include "library/ui/cthumbnailbox.h"
#include "platform/paths.h"
#include "playback/ui/player_controls.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

namespace {

QTreeWidget* Tree(const CMainDlg& dlg)
{
    // Control finds a child by its resource id; the cast gives the typed widget.
    return qobject_cast<QTreeWidget*>(dlg.Control(IDC_TREE));
}

QLineEdit* Edit(const CMainDlg& dlg, int id)
{
    return qobject_cast<QLineEdit*>(dlg.Control(id));
}

QPushButton* PlayButton(const CMainDlg& dlg)
{
    return qobject_cast<QPushButton*>(dlg.Control(IDC_PLAY));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitLensoraResources();
        CApp::SetDialogColours();
    }

    void init()
    {
        // A fresh settings store for every test.
        QVERIFY(m_store.isValid());
        // A numbered file per test, so that no test starts from choices stored by an earlier one.
        SetSettingsStorePath(m_store.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        // Clearing the language file lets each start-up choose it again.
        g_langFile.clear();
    }

    // Checks the members before OnInitDialog: nothing is created yet, the calibration key is "0"
    // and both paths are empty.
    void membersBeforeStartUp()
    {
        TestDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Lensora Pro"));
        QCOMPARE(dlg.View(), nullptr);
        QCOMPARE(dlg.Thumbnail(), nullptr);
        QCOMPARE(dlg.Playback(), nullptr);
        QCOMPARE(dlg.Tree(), nullptr);
        QCOMPARE(dlg.MenuBar(), nullptr);
        QCOMPARE(dlg.CalibKey(), QStringLiteral("0"));
        QCOMPARE(dlg.PictureNumber(), 0);
        QCOMPARE(dlg.Saved(), 0);
        QCOMPARE(dlg.LangId(), 0u);
        QCOMPARE(dlg.SubLangId(), 0u);
        QVERIFY(dlg.CurrentPath().isEmpty());
        QVERIFY(dlg.HelpPath().isEmpty());
        QVERIFY(!dlg.Icon().isNull());
    }

    void startUpShowsTheMaximisedWindow()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QVERIFY(dlg.isVisible());
        // Polled, because the window system may apply maximising only after the call returns.
        QTRY_VERIFY(dlg.isMaximized());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Lensora Pro"));
        // These are the colours set by SetDialogColours in initTestCase.
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(223, 220, 203));
        QCOMPARE(dlg.palette().color(QPalette::WindowText), QColor(Qt::black));

        // The view over control 1002, created for the placeholder picture.
        QVERIFY(dlg.View() != nullptr);
        // Only the name is checked; this test writes no TEST.JPG.
        QCOMPARE(dlg.View()->Path(), QStringLiteral("TEST.JPG"));
        QCOMPARE(dlg.View()->parentWidget(), dlg.ClientArea());
        QVERIFY(dlg.View()->isVisible());

        QCOMPARE(Tree(dlg)->topLevelItemCount(), 0);
        QVERIFY(dlg.Control(IDC_TREE)->isVisible());
        QVERIFY(dlg.Control(IDC_PREVIEW)->isVisible());
        // The magnification edit holds 60 but is hidden, while the calibration edit stays shown
        // and can only be read.
        QCOMPARE(Edit(dlg, IDC_SCALE_EDIT)->text(), QStringLiteral("60"));
        QVERIFY(!Edit(dlg, IDC_SCALE_EDIT)->isVisible());
        QVERIFY(Edit(dlg, IDC_CALIBRATION_EDIT)->isVisible());
        QVERIFY(Edit(dlg, IDC_CALIBRATION_EDIT)->isReadOnly());
        QCOMPARE(Edit(dlg, IDC_CALIBRATION_EDIT)->alignment(), Qt::AlignCenter);

        // Paths and folders.
        QCOMPARE(g_moduleDir, ProgramDataDir());
        QCOMPARE(g_calibrationIniPath, UserConfigDir() + QStringLiteral("/CalibrationIni.ini"));
        QCOMPARE(g_pictureDir, DocumentsDir() + QStringLiteral("/Lensora files/Picture"));
        QVERIFY(QDir(g_pictureDir).exists());
        QCOMPARE(dlg.LibraryFolder(), g_pictureDir);
        QVERIFY(g_boldFont.has_value());
        QCOMPARE(g_boldFont->pixelSize(), 18);
        QCOMPARE(g_boldFont->weight(), QFont::Bold);
        QVERIFY(dlg.Tree() != nullptr);
        // The tree starts on the new, empty picture folder, so it counts no pictures and no clips.
        QCOMPARE(dlg.Tree()->Images().size(), 3);
        QCOMPARE(dlg.Tree()->Folder(), g_pictureDir);
        QCOMPARE(dlg.Tree()->PictureCount(), 0);
        QCOMPARE(dlg.Tree()->ClipCount(), 0);

        // The status bar with its four panes, at the bottom.
        QVERIFY(dlg.StatusBar() != nullptr);
        // QRect::bottom is y plus height minus 1, so the status bar ends on the client area's last
        // row.
        QCOMPARE(dlg.StatusBar()->geometry().bottom(), dlg.ClientArea()->height() - 1);
    }

    void startUpChoosesTheSystemLanguageWhenNoneIsStored()
    {
        const QByteArray saved = qgetenv("LC_ALL");
        // The system language is set before start-up and restored right after it, so later tests
        // see the old environment.
        qputenv("LC_ALL", "ja_JP.UTF-8");
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        qputenv("LC_ALL", saved);
        // No language id gets stored, yet the language file chosen is the Japanese one, while the
        // help file stays English.
        QCOMPARE(dlg.LangId(), 0u);
        QCOMPARE(g_langFile, g_moduleDir + QStringLiteral("/Japanese932.ini"));
        QCOMPARE(dlg.HelpPath(), g_moduleDir + QStringLiteral("/HELP-EN.CHM"));
    }

    void controlsFollowEveryResize_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::newRow("1016x680") << QSize(1016, 680);
        QTest::newRow("1279x731") << QSize(1279, 731);
        QTest::newRow("700x500") << QSize(700, 500);
    }

    void controlsFollowEveryResize()
    {
        QFETCH(QSize, client);
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // A maximised window would ignore the resize, so it is made normal first.
        dlg.showNormal();
        // The client area starts below the menu bar, so its y is the bar's height; adding it makes
        // the client area exactly the row's size.
        const int menuHeight = dlg.ClientArea()->y();
        QVERIFY(menuHeight > 0);
        dlg.resize(client.width(), client.height() + menuHeight);
        // The resize is applied through events, so the size is polled.
        QTRY_COMPARE(dlg.ClientArea()->size(), client);

        // PlaceControls gives the expected placement for this client size; controls marked
        // kOwnSize keep their own 34 x 34.
        for (const ControlPlacement& p : PlaceControls(client.width(), client.height())) {
            QWidget* control = dlg.Control(p.id);
            QVERIFY2(control != nullptr, qPrintable(QString::number(p.id)));
            QCOMPARE(control->pos(), QPoint(p.x, p.y));
            if (p.width != kOwnSize)
                QCOMPARE(control->size(), QSize(p.width, p.height));
            else
                QCOMPARE(control->size(), QSize(34, 34));
        }
        QCOMPARE(dlg.View()->geometry(), dlg.Control(IDC_VIEW_FRAME)->geometry());
        // The view's frame is 190 pixels narrower than the client area, so 1016 gives 826.
        QCOMPARE(dlg.View()->FrameSize().width(), client.width() - 190);
        if (client == QSize(1016, 680))
            QCOMPARE(dlg.Control(IDC_VIDEO_FRAME)->geometry(), QRect(278, 100, 640, 480));

        // Status panes: right edges at a tenth, two tenths and three tenths of the width.
        const std::array<int, 4> edges = StatusPaneEdges(client.width());
        // Each pane starts at the previous pane's right edge and is as wide as the gap to its own
        // edge; pane 3 starts at the third edge.
        int left = 0;
        for (int i = 0; i < 3; ++i) {
            QLabel* pane = dlg.StatusBar()->Pane(i);
            QCOMPARE(pane->x(), left);
            QCOMPARE(pane->width(), edges[static_cast<size_t>(i)] - left);
            left = edges[static_cast<size_t>(i)];
        }
        QCOMPARE(dlg.StatusBar()->Pane(3)->x(), edges[2]);
        QCOMPARE(dlg.StatusBar()->width(), client.width());
        // However the client area is sized, the toolbar stays at most 30 pixels high.
        QVERIFY(dlg.ToolBar()->height() <= 30);
    }

    void picturesAndClipModesShowTheirControls()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        const QList<int> clipControls = {1041, 1042, 1040, 1044, 1045, 1046, 1047, 1048};
        for (int id : clipControls)
            QVERIFY2(!dlg.Control(id)->isVisible(), qPrintable(QString::number(id)));
        QVERIFY(!dlg.Control(IDC_PAUSE)->isVisible());
        QVERIFY(dlg.Control(IDC_VIEW_FRAME)->isVisible());
        QVERIFY(dlg.View()->isVisible());

        // Clip mode shows the clip controls and hides the view and its frame, while the tree stays
        // shown and Load is disabled.
        dlg.ShowVideoMode();
        for (int id : clipControls)
            QVERIFY2(dlg.Control(id)->isVisible(), qPrintable(QString::number(id)));
        QVERIFY(!dlg.Control(IDC_PAUSE)->isVisible());
        QVERIFY(!dlg.Control(IDC_VIEW_FRAME)->isVisible());
        QVERIFY(!dlg.View()->isVisible());
        QVERIFY(dlg.Control(IDC_TREE)->isVisible());
        QVERIFY(!dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled());

        // Picture mode hides the clip controls again and shows the view and Load.
        dlg.ShowPictureMode();
        for (int id : clipControls)
            QVERIFY(!dlg.Control(id)->isVisible());
        QVERIFY(dlg.View()->isVisible());
        QVERIFY(dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled());
    }

    void statusPanesShowPictureAndClip()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // UpdateStatusPanes reads these globals; a zoom of 1.0 shows as Ratio:100%.
        g_sizeText = QStringLiteral("640X480");
        g_zoom = 1.0;
        dlg.SetCurrentPath(g_pictureDir + QStringLiteral("/IMG_0007.JPG"));
        dlg.UpdateStatusPanes();
        QCOMPARE(dlg.StatusBar()->Pane(0)->text(), QStringLiteral("IMG_0007.JPG"));
        QCOMPARE(dlg.StatusBar()->Pane(1)->text(), QStringLiteral("640X480"));
        QCOMPARE(dlg.StatusBar()->Pane(2)->text(), QStringLiteral("Ratio:100%"));

        // A path that is neither a picture nor a clip leaves pane 0 at the previous name.
        dlg.SetCurrentPath(g_pictureDir + QStringLiteral("/notes.txt"));
        dlg.UpdateStatusPanes();
        QCOMPARE(dlg.StatusBar()->Pane(0)->text(), QStringLiteral("IMG_0007.JPG"));

        // For a clip, the size and ratio panes are left empty.
        dlg.SetCurrentPath(g_pictureDir + QStringLiteral("/MOV_0002.avi"));
        dlg.UpdateStatusPanes();
        QCOMPARE(dlg.StatusBar()->Pane(0)->text(), QStringLiteral("MOV_0002.avi"));
        QCOMPARE(dlg.StatusBar()->Pane(1)->text(), QString());
        QCOMPARE(dlg.StatusBar()->Pane(2)->text(), QString());
        // The global is cleared so that later tests see no size.
        g_sizeText.clear();
    }

    void escapeCancelsAndReturnIsSwallowed()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QCOMPARE(dlg.View()->cancelCount, 0);

        // Escape reaches the view's cancel both from the window and from the tree, so the count
        // goes to 1 and then 2.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.View()->cancelCount, 1);
        QTest::keyClick(dlg.Control(IDC_TREE), Qt::Key_Escape);
        QCOMPARE(dlg.View()->cancelCount, 2);
        // Return and Enter leave the count at 2 and do not close the window.
        QTest::keyClick(&dlg, Qt::Key_Return);
        QTest::keyClick(&dlg, Qt::Key_Enter);
        QCOMPARE(dlg.View()->cancelCount, 2);

        // Return on a focused push button that would take it does not press it.
        dlg.ShowVideoMode();
        // Auto-default makes this the button that Return would normally press; the spy shows that
        // it is not pressed.
        PlayButton(dlg)->setAutoDefault(true);
        QSignalSpy clicked(PlayButton(dlg), &QPushButton::clicked);
        PlayButton(dlg)->setFocus();
        QTest::keyClick(PlayButton(dlg), Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);

        // Lets any queued close run before the checks that the window is still shown, with result
        // 0.
        QCoreApplication::processEvents();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        QVERIFY(dlg.MenuBar() != nullptr);
    }

    void abandonedMeasurementEnablesTheCommandsFromTheEventLoop()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // Greys the commands, as something does while a measurement runs.
        dlg.DisableCommands();
        QVERIFY(!dlg.ToolBar()->Action(ID_MEASURE_LINE)->isEnabled());
        // The view abandons its measurement; its news reaches the window from the event loop.
        dlg.View()->CImageView::CancelMeasurement();
        // Still disabled just after the call, so the news is queued; the poll that follows lets
        // the event loop deliver it.
        QVERIFY(!dlg.ToolBar()->Action(ID_MEASURE_LINE)->isEnabled());
        QTRY_VERIFY(dlg.ToolBar()->Action(ID_MEASURE_LINE)->isEnabled());
        QVERIFY(FindMenuItem(dlg.Popup(0), ID_FILE_LOAD)->isEnabled());
        QVERIFY(dlg.isVisible());
    }

    void exitAndCloseButtonRunTheSameCloseSequence_data()
    {
        QTest::addColumn<bool>("viaExit");
        QTest::newRow("File > Exit") << true;
        QTest::newRow("close button") << false;
    }

    void exitAndCloseButtonRunTheSameCloseSequence()
    {
        QFETCH(bool, viaExit);
        TestDlg dlg;
        bool asked = false;
        // The single shot fires only once DoModal's event loop is running, and then it closes the
        // window one of the two ways.
        QTimer::singleShot(0, &dlg, [&] {
            asked = true;
            if (viaExit)
                FindMenuItem(dlg.Popup(0), ID_FILE_EXIT)->trigger();
            else
                dlg.windowHandle()->close();
        });
        // Blocks until the window closes; both ways end with Rejected.
        const int result = dlg.DoModal();
        QVERIFY(asked);
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        // Closing releases the menu bar, its popups, the view, the preview, the playback timer and
        // player, and the bold font.
        QCOMPARE(dlg.MenuBar(), nullptr);
        QCOMPARE(dlg.Popup(0), nullptr);
        QCOMPARE(dlg.Popup(5), nullptr);
        QCOMPARE(dlg.View(), nullptr);
        QCOMPARE(dlg.Thumbnail()->Preview(), nullptr);
        QCOMPARE(dlg.Playback()->TimerId(), 0);
        QCOMPARE(dlg.Playback()->Player(), nullptr);
        QVERIFY(!g_boldFont.has_value());
    }

private:
    // Holds the numbered settings files for all tests.
    QTemporaryDir m_store;
    int m_run = 0;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

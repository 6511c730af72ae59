// The main window's menu, toolbar, tooltips, language commands, Help and About offscreen.
#include "tests/app/test_window.h"
#include "tests/support/when_modal.h"

#include "app/app_globals.h"
#include "app/caboutdlg.h"
#include "app/capp.h"
#include "app/command_table.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "app/program_version.h"
#include "measure/ui/picture_feature.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QUtf8StringView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <functional>

namespace {

using Item = std::pair<int, const char*>;  // command id (0: separator) and shown text

// Expected layout of the six popups, in order, with one inner list per top-level menu. Each entry
// pairs the command id stored in the action's data with its default English text, and id 0 marks a
// separator. So positions counted by ItemText include separators: File position 10 is Live Camera
// because separators sit at 2, 4, 7 and 9.
const QList<QList<Item>> kDefaultMenu = {
    {{32807, "Load..."}, {32821, "Open Folder"}, {0, ""}, {32786, "Save As"}, {0, ""},
     {32805, "Undo"}, {32804, "Redo"}, {0, ""}, {32787, "Exit"}, {0, ""},
     {32826, "Live Camera"}, {32827, "Capture"}, {32828, "Capture and measure"}},
    {{32793, "Zoom In"}, {32794, "Zoom Out"}, {0, ""}, {32795, "Flip Horizontal"},
     {32796, "Flip Vertical"}, {0, ""}, {32797, "Rotate 90°W"}, {32798, "Rotate 90°CW"},
     {0, ""}, {32799, "Sharp"}, {32800, "Soft"}, {0, ""}, {32801, "Emboss"}, {0, ""},
     {32840, "Fit to Window"}},
    {{32788, "Threshold"}, {32789, "Grayscale"}, {0, ""}, {32792, "Invert"}, {0, ""},
     {32790, "Histogram"}},
    {{32803, "Measurement Calibration"}, {0, ""}, {32776, "Measurement Line"},
     {32777, "Measurement Continuous Line"}, {32778, "Measurement Dot-Line"}, {0, ""},
     {32780, "Measurement Radius Circle"}, {32781, "Measurement Diameter Circle"},
     {32782, "Measurement Three Point Circle"}, {0, ""}, {32783, "Measurement Arc"},
     {32779, "Measurement Polygon"}, {0, ""}, {32784, "Measurement Three points Angle"},
     {32785, "Measurement Four Points Angle"}, {0, ""}, {32820, "Setting"},
     {32825, "Clear Calibration data"}},
    {{32814, "English(English)"}, {32813, "Japanese(Japanese)"},
     {32816, "ChineseS(ChineseS)"}, {32815, "ChineseT(ChineseT)"}, {32822, "Korean(Korean)"},
     {32823, "Russian(Russian)"}, {32824, "Spanish(Spanish)"}},
    {{32774, "Help"}, {32775, "About"}},
};

// Default top-level texts, in the same order as the inner lists of kDefaultMenu and as Popup(0) to
// Popup(5).
const QStringList kDefaultTop = {"File", "Image", "Colour", "Measurement", "Language", "Help"};

std::array<QMenu*, 6> Popups(const CMainDlg& dlg)
{
    // Collects the six popups by index so tests can loop over every menu; as the tables above
    // show, index 4 is the Language menu and index 5 the Help menu.
    return {dlg.Popup(0), dlg.Popup(1), dlg.Popup(2), dlg.Popup(3), dlg.Popup(4), dlg.Popup(5)};
}

QStringList TopTexts(const CMainDlg& dlg)
{
    // Reads the menu bar's own actions, which are the popups' menu actions, so the list follows
    // the bar's order.
    QStringList texts;
    for (QAction* action : dlg.MenuBar()->actions())
        texts << action->text();
    return texts;
}

QString ItemText(const CMainDlg& dlg, int popup, int position)
{
    // The position counts separators as items. Neither index is range-checked here, so callers
    // pass only positions taken from kDefaultMenu.
    return Popups(dlg)[static_cast<size_t>(popup)]->actions().at(position)->text();
}

// Runs check on the next modal dialog once it is up, then closes it.
void WhenModal(const std::function<void(QWidget*)>& check, bool* done)
{
    // A zero-delay timer on qApp fires from inside whatever event loop is running, including the
    // nested loop of a modal dialog's exec. So the check must be armed before the command that
    // opens the dialog.
    QTimer::singleShot(0, qApp, [check, done] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            // No modal widget is up yet, so the handler re-arms itself and looks again on the next
            // pass of the event loop, with no limit on how often it polls.
            WhenModal(check, done);
            return;
        }
        check(modal);
        *done = true;
        // The flag is set before closing, so a caller waiting on it learns that the check ran.
        modal->close();
    });
}

QString ShowToolTip(CMainDlg& dlg, int id)
{
    // Finds the tool button widget that the toolbar made for the command's action.
    QWidget* button = dlg.ToolBar()->widgetForAction(dlg.ToolBar()->Action(id));
    const QPoint centre = button->rect().center();
    // A ToolTip help event sent at the button's centre makes the button show its tooltip while the
    // event is handled, so QToolTip::text can be read straight afterwards without a pass of the
    // event loop.
    QHelpEvent help(QEvent::ToolTip, centre, button->mapToGlobal(centre));
    QApplication::sendEvent(button, &help);
    return QToolTip::text();
}

}  // namespace

// Each private slot is one test. init runs before each test and before each data row, giving every
// run its own settings file and no language file.
class MenuToolbarTest : public QObject {
    Q_OBJECT

public slots:
    // Receives the file URLs passed to QDesktopServices::openUrl while the handler set in
    // initTestCase is in place, so those URLs launch nothing.
    void openUrl(const QUrl& url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        // Resources and dialog colours are set up once for all tests, before any dialog below is
        // built.
        InitLensoraResources();
        CApp::SetDialogColours();
        // From here until cleanupTestCase, QDesktopServices routes every file URL to openUrl.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        // Every file the tests write lives in the temporary directory, so each test stops here if
        // that directory could not be made.
        QVERIFY(m_dir.isValid());
        // m_run grows with each call, so every test and data row gets a new settings file
        // (registry-1.ini, registry-2.ini, ...). A language stored by one test therefore cannot
        // leak into the next one's start-up.
        SetSettingsStorePath(m_dir.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        // Clearing the language file and the recorded URLs makes each test start from the same
        // state, whatever the previous test left.
        g_langFile.clear();
        m_opened.clear();
    }

    void menuHasSixPopupsWithFixedPositions()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // The named file does not exist, so each lookup falls back, and the defaults in
        // kDefaultMenu and kDefaultTop are what ApplyMenuTexts must show.
        g_langFile = m_dir.filePath(QStringLiteral("missing1252.ini"));
        dlg.ApplyMenuTexts();
        QVERIFY(dlg.MenuBar()->isVisible());
        QCOMPARE(dlg.MenuBar()->parentWidget(), &dlg);
        QCOMPARE(TopTexts(dlg), kDefaultTop);
        for (int p = 0; p < 6; ++p) {
            QMenu* popup = Popups(dlg)[static_cast<size_t>(p)];
            // Each bar entry must be the popup's own menu action, which ties top-level position p
            // to Popup(p).
            QCOMPARE(dlg.MenuBar()->actions().at(p), popup->menuAction());
            const QList<QAction*> items = popup->actions();
            QCOMPARE(items.size(), kDefaultMenu[p].size());
            for (int i = 0; i < items.size(); ++i) {
                const auto& [id, text] = kDefaultMenu[p][i];
                const QString where = QStringLiteral("menu %1 position %2").arg(p).arg(i);
                // A separator is expected exactly where the table has id 0; on failure, the
                // message names the menu and the position.
                QVERIFY2(items[i]->isSeparator() == (id == 0), qPrintable(where));
                if (id != 0) {
                    QVERIFY2(items[i]->data().toInt() == id, qPrintable(where));
                    QCOMPARE(items[i]->text(), QString::fromUtf8(text));
                }
            }
        }
    }

    void menuTextsFromALanguageFile()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        const QString path = m_dir.filePath(QStringLiteral("Deutsch1252.ini"));
        // Only some keys are written, so the checks below show both sides: an item with a key
        // takes the file's text, and its neighbours without one keep their default English text.
        QVERIFY(WriteFile(path, LanguageFileBytes({
                                    {"File", "Datei"},
                                    {"Load", "Laden..."},
                                    {"Live Camera", "Live-Kamera"},
                                    {"Clockwise Rotation", "Rechts drehen"},
                                    {"Black-Write Image", "Schwellwert"},
                                    {"Korean", "Koreanisch"},
                                    {"About", "Info"},
                                })));
        g_langFile = path;
        dlg.ApplyMenuTexts();
        // "File" has a key and "Image" has none, so the top-level texts are also looked up entry
        // by entry.
        QCOMPARE(TopTexts(dlg).at(0), QStringLiteral("Datei"));
        QCOMPARE(TopTexts(dlg).at(1), QStringLiteral("Image"));
        QCOMPARE(ItemText(dlg, 0, 0), QStringLiteral("Laden..."));
        QCOMPARE(ItemText(dlg, 0, 1), QStringLiteral("Open Folder"));
        QCOMPARE(ItemText(dlg, 0, 10), QStringLiteral("Live-Kamera"));
        QCOMPARE(ItemText(dlg, 0, 11), QStringLiteral("Capture"));
        // The key "Clockwise Rotation" gives position 6 of the Image menu its text, while position
        // 7 keeps its default.
        QCOMPARE(ItemText(dlg, 1, 6), QStringLiteral("Rechts drehen"));
        QCOMPARE(ItemText(dlg, 1, 7), QStringLiteral("Rotate 90°CW"));
        // The Colour menu's first item takes its text from the key "Black-Write Image", not from a
        // key equal to its shown text.
        QCOMPARE(ItemText(dlg, 2, 0), QStringLiteral("Schwellwert"));
        QCOMPARE(ItemText(dlg, 4, 4), QStringLiteral("Koreanisch"));
        QCOMPARE(ItemText(dlg, 5, 1), QStringLiteral("Info"));
        // Ids and separators stay where they are.
        QCOMPARE(dlg.Popup(1)->actions().at(6)->data().toInt(), ID_IMAGE_ROTATE_CW);
        QVERIFY(dlg.Popup(0)->actions().at(2)->isSeparator());
        QVERIFY(dlg.Popup(0)->actions().at(9)->isSeparator());
        QCOMPARE(dlg.Popup(0)->actions().at(10)->data().toInt(), ID_FILE_LIVE_CAMERA);
    }

    void japaneseFileDecodedFromItsCodePage()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        const QString path = m_dir.filePath(QStringLiteral("Japanese932.ini"));
        // LanguageFileBytes encodes the texts in CP932; the file's name carries the code page
        // number.
        const QByteArray bytes = LanguageFileBytes({{"File", "ファイル"},
                                                    {"Load", "読み込み..."},
                                                    {"Clockwise Rotation", "右に90°回転"},
                                                    {"About", "バージョン情報"}},
                                                   "CP932");
        QVERIFY(!bytes.isEmpty());
        // The bytes are not valid UTF-8, so the Japanese texts below can match only if the reader
        // decodes the file with its code page.
        QVERIFY2(!QUtf8StringView(bytes).isValidUtf8(), "the file must not be readable as UTF-8");
        QVERIFY(WriteFile(path, bytes));
        g_langFile = path;
        dlg.ApplyMenuTexts();
        QCOMPARE(TopTexts(dlg).at(0), QStringLiteral("ファイル"));
        QCOMPARE(ItemText(dlg, 0, 0), QStringLiteral("読み込み..."));
        QCOMPARE(ItemText(dlg, 1, 6), QStringLiteral("右に90°回転"));
        QCOMPARE(ItemText(dlg, 5, 1), QStringLiteral("バージョン情報"));
        // Help has no key in this file, so it keeps its default text next to a translated About.
        QCOMPARE(ItemText(dlg, 5, 0), QStringLiteral("Help"));
    }

    void languageCommandStoresTheChoiceAndSurvivesARestart_data()
    {
        // Each row gives the item's position in the Language menu, its command id, the primary and
        // sub language values that must be stored in the settings, and the language file name
        // expected under g_moduleDir.
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("primary");
        QTest::addColumn<uint>("sub");
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << 0 << 32814 << 9u << 0u << "English1252.ini";
        QTest::newRow("Japanese") << 1 << 32813 << 17u << 0u << "Japanese932.ini";
        QTest::newRow("ChineseS") << 2 << 32816 << 4u << 2u << "Chinese936.ini";
        QTest::newRow("ChineseT") << 3 << 32815 << 4u << 1u << "Chinese950.ini";
        QTest::newRow("Korean") << 4 << 32822 << 18u << 0u << "Korean949.ini";
        QTest::newRow("Russian") << 5 << 32823 << 25u << 0u << "Russian1251.ini";
        QTest::newRow("Spanish") << 6 << 32824 << 10u << 0u << "Spanish1252.ini";
    }

    void languageCommandStoresTheChoiceAndSurvivesARestart()
    {
        QFETCH(int, position);
        QFETCH(int, id);
        QFETCH(uint, primary);
        QFETCH(uint, sub);
        QFETCH(QString, file);
        QStringList shownTop;
        QStringList shownHelp;
        {
            TestDlg dlg;
            QVERIFY(dlg.OnInitDialog());
            // Both the item's position in the Language popup and its command id are checked, so a
            // reordered menu fails here rather than later.
            QAction* item = dlg.Popup(4)->actions().at(position);
            QCOMPARE(item->data().toInt(), id);
            QMenu* oldMenu = dlg.Popup(0);
            item->trigger();
            // Choosing a language builds new popups. QTRY polls the event loop, so the rebuild may
            // come after trigger returns, and a changed pointer shows that it has happened.
            QTRY_VERIFY(dlg.Popup(0) != oldMenu);
            QCOMPARE(g_langFile, g_moduleDir + QLatin1Char('/') + file);
            // Every language row expects the same English help file.
            QCOMPARE(dlg.HelpPath(), g_moduleDir + QStringLiteral("/HELP-EN.CHM"));
            uint32_t storedPrimary = 0;
            uint32_t storedSub = 0;
            // ReadLanguage reads the pair back from the settings file that init set up, which
            // shows the command stored it.
            ReadLanguage(storedPrimary, storedSub);
            QCOMPARE(storedPrimary, primary);
            QCOMPARE(storedSub, sub);
            // The texts shown after the change are kept, to compare with what a fresh dialog
            // shows.
            shownTop = TopTexts(dlg);
            shownHelp = {ItemText(dlg, 5, 0), ItemText(dlg, 5, 1)};
        }
        // The first dialog was destroyed at the end of the block above. A new one reads the same
        // settings file in OnInitDialog and must come back with the same language, file and texts.
        TestDlg restarted;
        QVERIFY(restarted.OnInitDialog());
        QCOMPARE(restarted.LangId(), primary);
        QCOMPARE(restarted.SubLangId(), sub);
        QCOMPARE(g_langFile, g_moduleDir + QLatin1Char('/') + file);
        QCOMPARE(TopTexts(restarted), shownTop);
        QCOMPARE((QStringList{ItemText(restarted, 5, 0), ItemText(restarted, 5, 1)}), shownHelp);
    }

    void languageChangeEnablesTheMenuButNotTheToolbar()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // The video mode greys Load in the File menu, as the next check confirms before the
        // language changes.
        dlg.ShowVideoMode();
        QVERIFY(!FindMenuItem(dlg.Popup(0), ID_FILE_LOAD)->isEnabled());
        QMenu* oldMenu = dlg.Popup(0);
        FindMenuItem(dlg.Popup(4), ID_LANGUAGE_KOREAN)->trigger();
        // Choosing Korean rebuilds the popups: the rebuilt File and Help menus come back enabled,
        // while the toolbar keeps its earlier states, with Load greyed and Clear Calibration
        // enabled.
        QTRY_VERIFY(dlg.Popup(0) != oldMenu);
        QVERIFY(FindMenuItem(dlg.Popup(0), ID_FILE_LOAD)->isEnabled());
        QVERIFY(FindMenuItem(dlg.Popup(5), ID_HELP_ABOUT)->isEnabled());
        QVERIFY(!dlg.ToolBar()->Action(ID_FILE_LOAD)->isEnabled());
        QVERIFY(dlg.ToolBar()->Action(ID_MEASURE_CLEAR_CALIBRATION)->isEnabled());
    }

    // Help hands the manual to the desktop's opener (here a script of the test on the PATH
    // that takes the status it is to exit with, then notes its argument); when the opener reports
    // that nothing opened it, a message names the manual's path.
    void helpOpensTheManual()
    {
        // The script, its log and its status file all sit in the temporary directory.
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        const QString log = m_dir.filePath(QStringLiteral("opened.txt"));
        const QString status = m_dir.filePath(QStringLiteral("status"));
        QVERIFY(QDir().mkpath(bin));
        // The script exits with status 0 while the status file does not exist, so the first two
        // runs succeed. Every run appends one line to the log, including a run that fails.
        QVERIFY(WriteFile(bin + QStringLiteral("/xdg-open"),
                          "#!/bin/sh\nstatus=$(cat '" + status.toUtf8()
                              + "' 2>/dev/null || echo 0)\necho \"$1\" >> '" + log.toUtf8()
                              + "'\nexit $status\n"));
        // Owner execute permission lets the shell run the script once PATH finds it.
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        // The script's directory goes first on PATH, so it is found before any system opener.
        qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
        // Reads the log as one entry per line. A missing log gives an empty list, so opened() is
        // empty before the first run.
        const auto opened = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(
                                                        QLatin1Char('\n'), Qt::SkipEmptyParts)
                                                  : QStringList();
        };
        QStringList messages;
        // Each call arms a handler for the next message dialog, which records the dialog's text
        // and presses OK. It must be called before the command that shows the dialog.
        auto answer = [&messages] {
            return WhenModal<CMessageDlg>([&messages](CMessageDlg* box) {
                messages << box->TextControl()->toPlainText();
                box->done(CMessageDlg::IDOK);
            });
        };

        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        const QString saved = g_moduleDir;
        // With the module directory pointing at the temporary directory, both the help file and
        // help/index.html are looked for there. Choosing English again recomputes the help path,
        // and the test waits for the new path.
        g_moduleDir = m_dir.path();
        FindMenuItem(dlg.Popup(4), ID_LANGUAGE_ENGLISH)->trigger();
        QTRY_COMPARE(dlg.HelpPath(), m_dir.filePath(QStringLiteral("HELP-EN.CHM")));

        const QString manual = m_dir.filePath(QStringLiteral("help/index.html"));
        // With no help file present, the opener is handed the manual's index.html.
        FindMenuItem(dlg.Popup(5), ID_HELP_CONTENTS)->trigger();
        QTRY_COMPARE(opened(), QStringList{manual});

        // Once a file exists at the help path, the opener gets that file instead of the manual, as
        // the second log line shows. The file is removed again so the steps below go back to the
        // manual.
        QVERIFY(WriteFile(dlg.HelpPath(), "ITSF"));
        FindMenuItem(dlg.Popup(5), ID_HELP_CONTENTS)->trigger();
        QTRY_COMPARE(opened(), (QStringList{manual, dlg.HelpPath()}));
        QFile::remove(dlg.HelpPath());

        // No program took the file (xdg-open's status 3: no browser, 4: the browser failed).
        QVERIFY(WriteFile(status, "3"));
        answer();
        FindMenuItem(dlg.Popup(5), ID_HELP_CONTENTS)->trigger();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first(),
                 QStringLiteral("No web browser opened the manual. You can open it yourself: ")
                     + manual);
        // The failing run still logged its argument, so the log now has three lines.
        QCOMPARE(opened().size(), 3);

        // No opener at all.
        QVERIFY(QFile::remove(bin + QStringLiteral("/xdg-open")));
        // With the script gone and PATH holding only its directory, no opener can be found, and
        // the same message must appear as for a failing opener.
        qputenv("PATH", QFile::encodeName(bin));
        answer();
        FindMenuItem(dlg.Popup(5), ID_HELP_CONTENTS)->trigger();
        QTRY_COMPARE(messages.size(), 2);
        QCOMPARE(messages.last(), messages.first());
        // PATH and the module directory are restored, so later tests see the real ones.
        qputenv("PATH", oldPath);
        g_moduleDir = saved;
    }

    void aboutBoxFromTheHelpMenuAndItsCommand()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // The language file is missing, so the About box first shows its default texts.
        g_langFile = m_dir.filePath(QStringLiteral("missing1252.ini"));
        bool done = false;
        QStringList texts;
        // Reads the title and three static texts by control id; a failed cast means the modal
        // widget was not the About box.
        const auto read = [&texts](QWidget* modal) {
            auto* about = qobject_cast<CAboutDlg*>(modal);
            QVERIFY(about != nullptr);
            texts = {about->windowTitle(), about->Static(1053)->text(),
                     about->Static(1049)->text(), about->Static(1050)->text()};
        };
        WhenModal(read, &done);
        FindMenuItem(dlg.Popup(5), ID_HELP_ABOUT)->trigger();
        // Triggered from the menu, the About box opens from the event loop, so the test polls
        // until the handler has run.
        QTRY_VERIFY(done);
        QCOMPARE(texts.value(0), QStringLiteral("About Lensora"));
        QCOMPARE(texts.value(1), QStringLiteral("Lensora Pro for Portable microscope camera"));
        QCOMPARE(texts.value(2),
                 QStringLiteral("Version: ") + AboutVersionNumber(ProgramVersion()));
        // In English, the fourth text is only required to be non-empty.
        QVERIFY(!texts.value(3).isEmpty());

        const QString path = m_dir.filePath(QStringLiteral("About1252.ini"));
        QVERIFY(WriteFile(path, LanguageFileBytes({{"About Lensora", "Über Lensora"},
                                                   {"About Version", "Version 1.0"},
                                                   {"About Copyright", "Hinweis"}})));
        g_langFile = path;
        done = false;
        WhenModal(read, &done);
        // Called directly, OnCommand has run the handler by the time it returns, because the timer
        // fires inside the box's own loop. So done is checked without polling.
        QVERIFY(dlg.OnCommand(ID_HELP_ABOUT));
        QVERIFY(done);
        QCOMPARE(texts, (QStringList{"Über Lensora", "Lensora Pro for Portable microscope camera",
                                     "Version 1.0", "Hinweis"}));
        // Closing the About box leaves the main window shown.
        QVERIFY(dlg.isVisible());
    }

    void toolbarButtonsInOrder()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // Toolbar 211 as it was, then the live camera's part at the end after a separator.
        const QList<int> expected = {32807, 32821, 32786, 32805, 32804, 0,     32776, 32777,
                                     32778, 32780, 32781, 32782, 32783, 32779, 32784, 32785,
                                     0,     32793, 32794, 32795, 32796, 32799, 32800, 32789,
                                     32792, 32790, 0,     32825, 32803, 0,     32826, 32827};
        QCOMPARE(dlg.ToolBar()->Entries(), expected);
        const QList<QAction*> actions = dlg.ToolBar()->actions();
        QCOMPARE(actions.size(), expected.size());
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->isSeparator(), expected[i] == 0);
            if (expected[i] == 0)
                continue;
            QCOMPARE(actions[i]->data().toInt(), expected[i]);
            // Every button has an icon that yields a pixmap at the toolbar's icon size of 18 by
            // 17.
            QVERIFY(!actions[i]->icon().isNull());
            QVERIFY(!actions[i]->icon().pixmap(QSize(18, 17)).isNull());
        }
        QCOMPARE(dlg.ToolBar()->iconSize(), QSize(18, 17));
        // Without a camera Live Camera is greyed; Capture shows only in the live view.
        QVERIFY(!dlg.ToolBar()->Action(ID_FILE_LIVE_CAMERA)->isEnabled());
        QVERIFY(!dlg.ToolBar()->Action(ID_FILE_CAPTURE)->isVisible());
        QVERIFY(!FindMenuItem(dlg.Popup(0), ID_FILE_LIVE_CAMERA)->isEnabled());
        // The existing buttons keep their places: the camera part lies right of Calibration.
        const auto x = [&dlg](int id) {
            return dlg.ToolBar()->widgetForAction(dlg.ToolBar()->Action(id))->x();
        };
        QVERIFY(x(ID_FILE_LIVE_CAMERA) > x(ID_MEASURE_CALIBRATION));
        // Clear Calibration (32825) comes before Calibration (32803) in the entries, so its button
        // lies further left.
        QVERIFY(x(ID_MEASURE_CALIBRATION) > x(ID_MEASURE_CLEAR_CALIBRATION));
    }

    void toolbarAndMenuCommandsAreRouted()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // Save As is routed to its question for a file name, answered here with Cancel.
        dlg.Picture()->SetPathQuestion([](QWidget*) { return QString(); });
        // The commands with a dialog of their own (settings, threshold, histogram, messages)
        // are routed to it; each is closed as it appears.
        QTimer closer;
        // Every 20 ms, any modal QDialog is rejected, so commands that open one return and the
        // loops below go on.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
        });
        closer.start();
        // Records each commandChosen emission, whose first argument is the command id; lastChosen
        // gives 0 before any emission.
        QSignalSpy chosen(&dlg, &CMainDlg::commandChosen);
        const auto lastChosen = [&chosen] {
            return chosen.isEmpty() ? 0 : chosen.last().at(0).toInt();
        };
        // The live camera's commands need a camera (tests/app/camera_window_test.cpp); without
        // one they are greyed.
        const QList<int> camera = {ID_FILE_LIVE_CAMERA, ID_FILE_CAPTURE, ID_FILE_CAPTURE_MEASURE};
        // Every toolbar entry is clicked. A click emits the command at once, so the id is compared
        // without waiting.
        for (int id : dlg.ToolBar()->Entries()) {
            if (id == 0)
                continue;
            if (camera.contains(id)) {
                QVERIFY(!dlg.ToolBar()->Action(id)->isEnabled());
                continue;
            }
            QWidget* button = dlg.ToolBar()->widgetForAction(dlg.ToolBar()->Action(id));
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(lastChosen(), id);
        }
        // Every menu item without a window of its own or an exit.
        const QList<int> skip = {ID_FILE_EXIT, ID_HELP_ABOUT, ID_HELP_CONTENTS};
        for (QMenu* popup : Popups(dlg)) {
            for (QAction* item : popup->actions()) {
                const int id = item->data().toInt();
                // Separators, the skip list and ids 32813 to 32824 are left out. By its numbers,
                // that range holds the seven language items and also Setting (32820) and Open
                // Folder (32821).
                if (item->isSeparator() || skip.contains(id) || (id >= 32813 && id <= 32824))
                    continue;
                if (camera.contains(id)) {
                    QVERIFY(!item->isEnabled());
                    continue;
                }
                const qsizetype before = chosen.size();
                item->trigger();
                // After the menu has closed, from the event loop.
                QCOMPARE(chosen.size(), before);
                QTRY_COMPARE(lastChosen(), id);
                QCOMPARE(chosen.size(), before + 1);
            }
        }
        // A greyed button takes no clicks.
        dlg.DisableCommands();
        QTest::mouseClick(dlg.ToolBar()->widgetForAction(dlg.ToolBar()->Action(ID_FILE_LOAD)),
                          Qt::LeftButton);
        // The id emitted last before this click came from a menu item, so Load showing up here
        // could only come from this click.
        QVERIFY(lastChosen() != ID_FILE_LOAD);
        // The player buttons run their commands too.
        dlg.ShowVideoMode();
        // After ShowVideoMode, each of these player controls emits its own control id through the
        // same signal; Pause is not in this list.
        for (int id : {IDC_FIRST, IDC_BACK, IDC_STOP, IDC_PLAY, IDC_FORWARD, IDC_LAST}) {
            QTest::mouseClick(dlg.Control(id), Qt::LeftButton);
            QCOMPARE(lastChosen(), id);
        }
        // A command id without a command runs nothing.
        const qsizetype before = chosen.size();
        // 32791 lies between the Histogram (32790) and Invert (32792) ids but belongs to no item.
        // OnCommand returns false for it and for 0, and emits nothing.
        QVERIFY(!dlg.OnCommand(32791));
        QVERIFY(!dlg.OnCommand(0));
        QCOMPARE(chosen.size(), before);
    }

    void toolbarStatesAfterDisableAndEnable()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // DisableCommands greys the ids in kCommandSet, and every other toolbar or menu id stays
        // enabled.
        const QSet<int> set(kCommandSet.begin(), kCommandSet.end());
        // Without a camera the live camera's commands stay greyed whatever the command set.
        const QSet<int> camera = {ID_FILE_LIVE_CAMERA, ID_FILE_CAPTURE, ID_FILE_CAPTURE_MEASURE};
        // Checks the File menu item and, where the toolbar has one, the button. Capture and
        // measure has no toolbar entry, hence the null check.
        const auto greyedCamera = [&dlg, &camera] {
            for (int id : camera) {
                if (QAction* button = dlg.ToolBar()->Action(id))
                    QVERIFY(!button->isEnabled());
                QVERIFY(!FindMenuItem(dlg.Popup(0), id)->isEnabled());
            }
        };
        dlg.DisableCommands();
        greyedCamera();
        // For each remaining button, the enabled flag and the state value agree: greyed buttons
        // report TBSTATE_INDETERMINATE and the others TBSTATE_ENABLED.
        for (int id : dlg.ToolBar()->Entries()) {
            if (id == 0 || camera.contains(id))
                continue;
            const bool inSet = set.contains(id);
            QCOMPARE(dlg.ToolBar()->Action(id)->isEnabled(), !inSet);
            QCOMPARE(dlg.ToolBar()->GetState(id),
                     inSet ? unsigned(TBSTATE_INDETERMINATE) : unsigned(TBSTATE_ENABLED));
        }
        QVERIFY(dlg.ToolBar()->Action(ID_MEASURE_CLEAR_CALIBRATION)->isEnabled());
        for (QMenu* popup : Popups(dlg)) {
            for (QAction* item : popup->actions()) {
                const int id = item->data().toInt();
                // Menu items follow the same rule, except Fit to Window, which has no toolbar
                // button and is checked on its own below.
                if (!item->isSeparator() && !camera.contains(id) && id != ID_IMAGE_FIT_WINDOW)
                    QCOMPARE(item->isEnabled(), !set.contains(id));
            }
        }
        // Fit to Window goes with the zoom commands.
        QVERIFY(!FindMenuItem(dlg.Popup(1), ID_IMAGE_FIT_WINDOW)->isEnabled());
        // Korean, Russian and Spanish in the Language menu and Clear Calibration in the
        // Measurement menu stay enabled, while About is greyed.
        for (int id : {32822, 32823, 32824, 32825})
            QVERIFY(FindMenuItem(id == 32825 ? dlg.Popup(3) : dlg.Popup(4), id)
                        ->isEnabled());
        QVERIFY(!FindMenuItem(dlg.Popup(5), ID_HELP_ABOUT)->isEnabled());

        // EnableCommands brings back every toolbar button and menu item except the camera
        // commands.
        dlg.EnableCommands();
        greyedCamera();
        for (int id : dlg.ToolBar()->Entries()) {
            if (id != 0 && !camera.contains(id))
                QVERIFY(dlg.ToolBar()->Action(id)->isEnabled());
        }
        for (QMenu* popup : Popups(dlg)) {
            for (QAction* item : popup->actions()) {
                if (!camera.contains(item->data().toInt()))
                    QVERIFY(item->isEnabled());
            }
        }

        // Pressed: shown pushed in until the state changes again, whatever is clicked.
        QVERIFY(dlg.ToolBar()->SetState(ID_MEASURE_LINE, TBSTATE_ENABLED | TBSTATE_CHECKED));
        QAction* line = dlg.ToolBar()->Action(ID_MEASURE_LINE);
        QVERIFY(line->isChecked());
        QTest::mouseClick(dlg.ToolBar()->widgetForAction(line), Qt::LeftButton);
        QVERIFY(line->isChecked());
        // A tool button runs its tool command: the tool buttons are released (a checked state
        // stays) and its own is pressed.
        QAction* arc = dlg.ToolBar()->Action(ID_MEASURE_ARC);
        QTest::mouseClick(dlg.ToolBar()->widgetForAction(arc), Qt::LeftButton);
        QVERIFY(arc->isChecked());
        // Setting the state to enabled alone, without the checked flag, is what releases a button.
        dlg.ToolBar()->SetState(ID_MEASURE_ARC, TBSTATE_ENABLED);
        QVERIFY(!arc->isChecked());
        dlg.ToolBar()->SetState(ID_MEASURE_LINE, TBSTATE_ENABLED);
        QVERIFY(!line->isChecked());
        // An id with no toolbar button, here Korean, is refused: SetState returns false and
        // GetState reports 0.
        QVERIFY(!dlg.ToolBar()->SetState(ID_LANGUAGE_KOREAN, TBSTATE_ENABLED));
        QCOMPARE(dlg.ToolBar()->GetState(ID_LANGUAGE_KOREAN), 0u);
    }

    void tooltipsAreLookedUpAtEachShowing()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // The language file is missing, so the tips are the default English texts.
        g_langFile = m_dir.filePath(QStringLiteral("missing1252.ini"));
        QCOMPARE(ShowToolTip(dlg, ID_MEASURE_LINE), QStringLiteral("Measurement Line"));
        QCOMPARE(ShowToolTip(dlg, ID_MEASURE_CLEAR_CALIBRATION),
                 QStringLiteral("Clear Calibration data"));
        // The Load tooltip is "Load", without the dots shown by the menu item.
        QCOMPARE(ShowToolTip(dlg, ID_FILE_LOAD), QStringLiteral("Load"));

        const QString path = m_dir.filePath(QStringLiteral("Tips1252.ini"));
        // A 100-character translation tests the cut: the tooltip shows only its first 79
        // characters.
        const QString longText(100, QLatin1Char('x'));
        QVERIFY(WriteFile(path, LanguageFileBytes({{"Measurement Line", "Messlinie"},
                                                   {"Zoom In", longText}})));
        g_langFile = path;
        QCOMPARE(ShowToolTip(dlg, ID_MEASURE_LINE), QStringLiteral("Messlinie"));
        QCOMPARE(ShowToolTip(dlg, ID_IMAGE_ZOOM_IN), QString(79, QLatin1Char('x')));
        // Zoom Out has no key in the file and keeps its default tip.
        QCOMPARE(ShowToolTip(dlg, ID_IMAGE_ZOOM_OUT), QStringLiteral("Zoom Out"));

        // The file is rewritten without calling ApplyMenuTexts, yet the next showing already has
        // the new text.
        QVERIFY(WriteFile(path, LanguageFileBytes({{"Measurement Line", "Linie"}})));
        QCOMPARE(ShowToolTip(dlg, ID_MEASURE_LINE), QStringLiteral("Linie"));
    }

    // The seven player buttons and the two edits at the top right say what they do or what
    // their number means, in the language chosen, looked up at each showing.
    void playerButtonsAndEditsHaveTooltips()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // Each control id is paired with its default English tip.
        const struct {
            int id;
            const char* english;
        } tips[] = {
            {IDC_PLAY, "Play the clip"},
            {IDC_PAUSE, "Pause the clip"},
            {IDC_STOP, "Stop and go back to the start"},
            {IDC_FIRST, "Go to the start of the clip"},
            {IDC_BACK, "Back 2 seconds"},
            {IDC_FORWARD, "Forward 2 seconds"},
            {IDC_LAST, "Go to the end of the clip"},
            {IDC_SCALE_EDIT, "Magnification typed, used when the picture has no calibration"},
            {IDC_CALIBRATION_EDIT,
             "Calibration factor of this picture, used instead of the magnification"},
        };
        // Sends a ToolTip help event at the control's centre, then reads the control's toolTip
        // property, which handling the event must have set from the current language file.
        const auto shown = [&dlg](int id) {
            QWidget* control = dlg.Control(id);
            const QPoint centre = control->rect().center();
            QHelpEvent help(QEvent::ToolTip, centre, control->mapToGlobal(centre));
            QApplication::sendEvent(control, &help);
            return control->toolTip();
        };
        g_langFile = m_dir.filePath(QStringLiteral("missing1252.ini"));
        // With a missing language file, every control shows its English tip.
        for (const auto& tip : tips)
            QCOMPARE(shown(tip.id), QString::fromUtf8(tip.english));

        const QString path = m_dir.filePath(QStringLiteral("Spanish1252.ini"));
        // Keys are named per control rather than by the English text. Stop has no key here and
        // keeps its English tip.
        QVERIFY(WriteFile(path, LanguageFileBytes({{"PlayerPlayTip", "Reproducir el clip"},
                                                   {"CalibrationFactorTip", "Factor"}})));
        g_langFile = path;
        QCOMPARE(shown(IDC_PLAY), QStringLiteral("Reproducir el clip"));
        QCOMPARE(shown(IDC_CALIBRATION_EDIT), QStringLiteral("Factor"));
        QCOMPARE(shown(IDC_STOP), QStringLiteral("Stop and go back to the start"));
        // Cleared so nothing after this test reads its language file.
        g_langFile.clear();
    }

private:
    // Holds every settings, language, script and log file the tests write; QTemporaryDir removes
    // it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Counts init calls, giving each settings file its number.
    int m_run = 0;
    // URLs received by openUrl; init empties the list.
    QList<QUrl> m_opened;
};

// QTEST_MAIN creates the application object and runs each private slot as a test, with
// initTestCase first and cleanupTestCase last.
QTEST_MAIN(MenuToolbarTest)
#include "menu_toolbar_test.moc"

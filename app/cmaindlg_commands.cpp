// The main window's commands, display modes, command set, menu, status panes and key rule.
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "app/caboutdlg.h"
#include "app/control_layout.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "app/status_pane_text.h"
#include "app/tooltip_text.h"
#include "measure/ui/cimageview.h"
#include "resources/ids.h"
#include "settings/language_commands.h"
#include "settings/text_lookup.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QProcess>
#include <QTreeWidget>

// The id is looked up in the command table. An unknown id returns false and runs nothing, so the
// caller can treat the command as unhandled.
bool CMainDlg::OnCommand(int id)
{
    const CommandHandler* command = FindCommand(Commands(), id);
    if (command == nullptr)
        return false;
    RunCommand(*command);
    return true;
}

void CMainDlg::RunCommand(const CommandHandler& command)
{
    // commandChosen is emitted before the handler runs, so listeners see the id before its
    // effects.
    emit commandChosen(command.id);
    (this->*command.handler)();
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is not consumed: the client still handles it after OnSize has laid out the
    // controls.
    if (watched == m_client && event->type() == QEvent::Resize) {
        OnSize();
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == m_tree) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Masking out KeypadModifier lets the keypad's Enter count as a plain Enter. Any other
        // modifier, such as Shift+Return, falls through to the checks below.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            OnTreeReturn();
            return true;
        }
        if (ZoomKey(key))
            return true;
    }
    // The player buttons (the only controls that take Return themselves), the tree and the
    // picture view pass their keys through the window's key rule first.
    if (event->type() == QEvent::KeyPress && watched != m_client
        && PreTranslateMessage(static_cast<QKeyEvent*>(event)))
        return true;
    // The picture view tries the zoom keys only after the key rule has let a key pass.
    if (event->type() == QEvent::KeyPress && watched == m_pView && m_pView != nullptr
        && ZoomKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Keys that reach the dialog itself get the same rule and zoom keys before QDialog's own handling.
void CMainDlg::keyPressEvent(QKeyEvent* event)
{
    if (PreTranslateMessage(event) || ZoomKey(event))
        return;
    QDialog::keyPressEvent(event);
}

// Unless m_closing is set, a reject does nothing, so it cannot close the window.
void CMainDlg::reject()
{
    if (m_closing)
        QDialog::reject();
}

// Every Escape and Return/Enter is accepted and reported as handled, so none reaches QDialog's
// default handling. Escape also abandons a measurement in progress.
bool CMainDlg::PreTranslateMessage(QKeyEvent* event)
{
    const int key = event->key();
    const bool escape = key == Qt::Key_Escape;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!escape && !enter)
        return false;
    event->accept();
    if (escape && m_pView != nullptr)
        m_pView->CancelMeasurement();
    return true;
}

// The picture mode re-enables the command set; the video mode below disables it.
void CMainDlg::ShowPictureMode()
{
    for (int id : kPictureModeShown) {
        if (QWidget* control = Control(id))
            control->show();
    }
    if (m_pView != nullptr)
        m_pView->show();
    for (int id : kPictureModeHidden) {
        if (QWidget* control = Control(id))
            control->hide();
    }
    EnableCommands();
}

void CMainDlg::ShowVideoMode()
{
    for (int id : kVideoModeShown) {
        if (QWidget* control = Control(id))
            control->show();
    }
    if (m_pView != nullptr)
        m_pView->hide();
    for (int id : kVideoModeHidden) {
        if (QWidget* control = Control(id))
            control->hide();
    }
    DisableCommands();
}

namespace {

void SetMenuItemEnabled(const std::array<QMenu*, 6>& popups, int id, bool enabled)
{
    for (QMenu* popup : popups) {
        if (QAction* item = FindMenuItem(popup, id))
            item->setEnabled(enabled);
    }
}

}  // namespace

// The flag is set before UpdateCameraCommands runs, so that call sees the new value. While the
// live view is shown, it greys again every command that KeptWhileLive rejects.
void CMainDlg::EnableCommands()
{
    const std::array<QMenu*, 6> popups = {m_hFileMenu, m_hImageMenu, m_hColourMenu,
                                          m_hMeasureMenu, m_hLanguageMenu, m_hHelpMenu};
    for (int id : kCommandSet) {
        SetMenuItemEnabled(popups, id, true);
        if (m_toolBar != nullptr)
            m_toolBar->SetState(id, TBSTATE_ENABLED);
    }
    m_commandsEnabled = true;
    UpdateCameraCommands();
}

// Here too the flag is cleared before UpdateCameraCommands, so even the commands kept while live
// end up greyed.
void CMainDlg::DisableCommands()
{
    const std::array<QMenu*, 6> popups = {m_hFileMenu, m_hImageMenu, m_hColourMenu,
                                          m_hMeasureMenu, m_hLanguageMenu, m_hHelpMenu};
    for (int id : kCommandSet) {
        SetMenuItemEnabled(popups, id, false);
        if (m_toolBar != nullptr)
            m_toolBar->SetState(id, TBSTATE_INDETERMINATE);
    }
    m_commandsEnabled = false;
    UpdateCameraCommands();
}

// BuildMenuBar fills the popups in the order File, Image, Colour, Measurement, Language, Help,
// which these indexes rely on.
void CMainDlg::LoadMenus()
{
    std::array<QMenu*, 6> popups{};
    m_hMenu = BuildMenuBar(popups);
    m_hFileMenu = popups[0];
    m_hImageMenu = popups[1];
    m_hColourMenu = popups[2];
    m_hMeasureMenu = popups[3];
    m_hLanguageMenu = popups[4];
    m_hHelpMenu = popups[5];
    // Commands are connected only after every popup pointer has been assigned.
    ConnectMenuCommands();
}

void CMainDlg::ConnectMenuCommands()
{
    for (QMenu* popup : {m_hFileMenu, m_hImageMenu, m_hColourMenu, m_hMeasureMenu,
                         m_hLanguageMenu, m_hHelpMenu}) {
        if (popup == nullptr)
            continue;
        for (QAction* item : popup->actions()) {
            const CommandHandler* command =
                item->isSeparator() ? nullptr : FindCommand(Commands(), item->data().toInt());
            if (command == nullptr)
                continue;
            // Queued: a command may rebuild the menu, which must not happen inside it.
            connect(item, &QAction::triggered, this, [this, handler = *command] {
                // The menu cannot be opened while a measurement holds the mouse, but its keys
                // could still reach it: they do nothing until the measurement ends or is
                // abandoned.
                if (m_pView != nullptr && m_pView->IsCapturing())
                    return;
                // With the queued connection, the handler runs after the menu's own trigger has
                // returned. The handler is captured by value, so it does not depend on the table
                // entry staying in place.
                RunCommand(handler);
            }, Qt::QueuedConnection);
        }
    }
}

// The six popups are deleted and nulled before the menu bar itself.
void CMainDlg::DestroyMenus()
{
    for (QMenu** menu : {&m_hFileMenu, &m_hImageMenu, &m_hColourMenu, &m_hMeasureMenu,
                         &m_hLanguageMenu, &m_hHelpMenu}) {
        delete *menu;
        *menu = nullptr;
    }
    delete m_hMenu;
    m_hMenu = nullptr;
}

// Changing the language rebuilds the whole menu from scratch, so the new items start in their
// built states. That is why the camera items are set again below.
void CMainDlg::ApplyMenuTexts()
{
    DestroyMenus();
    LoadMenus();
    ReplaceMenuTexts(m_hMenu, {m_hFileMenu, m_hImageMenu, m_hColourMenu, m_hMeasureMenu,
                               m_hLanguageMenu, m_hHelpMenu});
    // The new bar is parented to the window and shown, and LayoutFrame then makes room for it.
    m_hMenu->setParent(this);
    m_hMenu->show();
    LayoutFrame();
    // The live camera's items follow the devices and the live view, whatever the language.
    UpdateCameraCommands();
}

// Without a status bar, nothing is computed and g_sizeText is left unchanged.
void CMainDlg::UpdateStatusPanes()
{
    if (m_statusBar == nullptr)
        return;
    // The shown picture's size: as opened, or as turned since.
    if (m_pView != nullptr && m_pView->HasPicture())
        g_sizeText = m_pView->SizeText();
    const StatusPaneTexts texts = ComputeStatusPaneTexts(m_currentPath, g_sizeText, g_zoom);
    // When ComputeStatusPaneTexts reports no change, the three panes keep their current texts.
    if (!texts.change)
        return;
    m_statusBar->SetText(0, texts.fileName);
    m_statusBar->SetText(1, texts.size);
    m_statusBar->SetText(2, texts.ratio);
}

// The close is queued, so it starts only after OnExit and the command that called it have
// returned.
void CMainDlg::OnExit()
{
    // Through the same path as the window's close button, once the command has returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainDlg::OnAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

void CMainDlg::OnHelp()
{
    // The manual: "HELP-EN.CHM" beside the program when it is there, else the HTML manual.
    QString path = m_helpPath;
    // The HTML manual under g_moduleDir is used when m_helpPath is empty or does not name an
    // existing file.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = g_moduleDir + QStringLiteral("/help/index.html");
    // The desktop's opener tells whether a program took the file; when none did (no browser,
    // or one that refuses to run, for example as root) the user learns where the manual is.
    auto* opener = new QProcess(this);
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    const auto tell = [this, opener, path] {
        opener->deleteLater();
        ShowMessage(LookUpText(QStringLiteral("HelpNotOpened"), kTextCapacity,
                               QStringLiteral("No web browser opened the manual. You can open it "
                                              "yourself: %1"))
                        .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path)));
    };
    // A normal exit with code 0 means a program took the file. A non-zero code or a crash shows
    // the message with the manual's path.
    connect(opener, &QProcess::finished, this,
            [opener, tell](int code, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && code == 0)
                    opener->deleteLater();
                else
                    tell();
            });
    // Of the process errors, only a failed start shows the message here; outcomes after a start
    // are handled when the process finishes.
    connect(opener, &QProcess::errorOccurred, this, [tell](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            tell();
    });
    opener->start(QStringLiteral("xdg-open"), {path});
}

// An id that FindLanguageCommand does not know changes nothing.
void CMainDlg::RunLanguageCommand(int commandId)
{
    if (const LanguageCommand* command = FindLanguageCommand(commandId))
        SwitchLanguage(*command, g_moduleDir, m_helpPath, [this] {
            // The menu texts are rebuilt in the new language after the switch.
            ApplyMenuTexts();
            // An empty view's line is in the language chosen.
            if (m_pView != nullptr)
                m_pView->update();
        });
}

// Each language command hands its own id to RunLanguageCommand.
void CMainDlg::OnLanguageEnglish() { RunLanguageCommand(ID_LANGUAGE_ENGLISH); }
void CMainDlg::OnLanguageJapanese() { RunLanguageCommand(ID_LANGUAGE_JAPANESE); }
void CMainDlg::OnLanguageChineseS() { RunLanguageCommand(ID_LANGUAGE_CHINESE_S); }
void CMainDlg::OnLanguageChineseT() { RunLanguageCommand(ID_LANGUAGE_CHINESE_T); }
void CMainDlg::OnLanguageKorean() { RunLanguageCommand(ID_LANGUAGE_KOREAN); }
void CMainDlg::OnLanguageRussian() { RunLanguageCommand(ID_LANGUAGE_RUSSIAN); }
void CMainDlg::OnLanguageSpanish() { RunLanguageCommand(ID_LANGUAGE_SPANISH); }

void CMainDlg::OnToolTipText(ToolTipRequest* request)
{
    // A request with id 0 keeps whatever text it already has.
    if (request != nullptr && request->id != 0)
        request->text = ToolTipText(request->id);
}

// Ending a measurement gives back the full command set, with the live view's limits applied again
// through UpdateCameraCommands.
void CMainDlg::OnMeasureEnd()
{
    EnableCommands();
}

/*
 * Runs the single-instance start-up: a named lock decides whether this process is the first copy.
 * A later copy hands its command-line files to the first over a local socket named after the lock,
 * then ends; when the hand-over fails it writes a line to standard error and records exit code 1.
 * The first copy clears stale settings temporaries, loads resources, listens for hand-overs and
 * runs the main window until it closes. ExitInstance releases the lock and returns the stored exit
 * code.
 */
#include "app/capp.h"

#include "app/cmaindlg.h"
#include "app/command_line.h"
#include "platform/hand_over_server.h"
#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/temporary_name.h"
#include "resources/lensora_resources.h"
#include "settings/language_choice.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTimer>

#include <cstdio>

CApp::CApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("lensora"));
    setApplicationDisplayName(QStringLiteral("Lensora Pro"));
    setDesktopFileName(QStringLiteral("lensora"));
}

CApp::~CApp() = default;

bool CApp::InitInstance()
{
    const QString lockName = QString::fromLatin1(kSingleInstanceMutex);
    const QStringList files = CommandLineFiles(arguments(), QDir::currentPath());
    // The lock is kept in m_hMutex for the process's life and released only in ExitInstance.
    m_hMutex = std::make_unique<CNamedMutex>(lockName);
    if (m_hMutex->AlreadyExists()) {
        // The running copy opens the files; this start ends without a window either way, and
        // says so when the running copy did not take them.
        if (!files.isEmpty() &&
            !SendHandOver(HandOverSocketPath(lockName), files, kHandOverTimeoutMs)) {
            ReportHandOverFailure(files.first());
            m_exitCode = 1;
        }
        // Returns before any resource or window is made; m_exitCode stays 0 when there were no
        // files or the hand-over succeeded.
        return false;
    }
    // Settings writes cut short (a crash, a kill) leave their temporaries behind.
    RemoveStaleTemporaries(QFile::encodeName(UserConfigDir()).toStdString());
    InitLensoraResources();
    CMainDlg dlg;
    // server and dlg are locals of this call, so hand-overs are served exactly as long as the
    // window's loop in DoModal runs.
    CHandOverServer server;
    // Without the lock held or a listening socket, later starts cannot hand over, but the window
    // still runs.
    if (m_hMutex->IsHeld() && server.Listen(HandOverSocketPath(lockName)))
        ServeHandOver(server, dlg);
    // Set before DoModal, so the window's first showing already uses these colours.
    SetDialogColours();
    if (!files.isEmpty()) {
        // Once the window is up: DoModal initialises it before its loop runs this.
        QTimer::singleShot(0, &dlg, [&dlg, path = files.first()] { dlg.OpenFromCommandLine(path); });
    }
    dlg.DoModal();
    return false;
}

void CApp::ServeHandOver(CHandOverServer& server, CMainDlg& dlg)
{
    // Queued, so the opening runs from the window's own event loop; of each list received only the
    // first path is opened.
    QObject::connect(&server, &CHandOverServer::pathsReceived, &dlg,
                     [&dlg](const QStringList& paths) { dlg.OpenFromCommandLine(paths.first()); },
                     Qt::QueuedConnection);
}

void CApp::ReportHandOverFailure(const QString& path)
{
    // In the language the running copy shows (no window is made for it).
    uint32_t langId = 0;
    uint32_t subLangId = 0;
    // The stored language ids pick the language file before the lookup below, so the message
    // matches what the running copy shows; helpPath is filled but not used here.
    ReadLanguage(langId, subLangId);
    QString helpPath;
    ChooseStartupLanguageFile(ProgramDataDir(), langId, subLangId, helpPath);
    const QString text =
        LookUpText(QStringLiteral("HandOverFailed"), kTextCapacity,
                   QStringLiteral("Lensora Pro is running but did not take the file %1."))
            .arg(QDir::toNativeSeparators(path));
    // Converted to the local 8-bit encoding for the console, then ended with a newline.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

int CApp::ExitInstance()
{
    // Releasing the lock here lets a later start become the first copy.
    m_hMutex.reset();
    return m_exitCode;
}

void CApp::SetDialogColours()
{
    QPalette palette = QApplication::palette();
    // Active and Inactive get the same colours so dialogs look alike with or without focus;
    // Disabled gets only the background, keeping the style's disabled text colours.
    const QColor background(223, 220, 203);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::Button, background);
    QApplication::setPalette(palette);
}

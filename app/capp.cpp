#include "app/capp.h"

#include "app/cmaindlg.h"
#include "app/command_line.h"
#include "platform/hand_over_server.h"
#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/temporary_name.h"
#include "resources/lensora_resources.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTimer>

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
    m_hMutex = std::make_unique<CNamedMutex>(lockName);
    if (m_hMutex->AlreadyExists()) {
        // The running copy opens the files; this start ends without a window either way.
        if (!files.isEmpty())
            SendHandOver(HandOverSocketPath(lockName), files, kHandOverTimeoutMs);
        return false;
    }
    // Settings writes cut short (a crash, a kill) leave their temporaries behind.
    RemoveStaleTemporaries(QFile::encodeName(UserConfigDir()).toStdString());
    InitLensoraResources();
    CMainDlg dlg;
    CHandOverServer server;
    if (m_hMutex->IsHeld() && server.Listen(HandOverSocketPath(lockName)))
        ServeHandOver(server, dlg);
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
    QObject::connect(&server, &CHandOverServer::pathsReceived, &dlg,
                     [&dlg](const QStringList& paths) { dlg.OpenFromCommandLine(paths.first()); },
                     Qt::QueuedConnection);
}

int CApp::ExitInstance()
{
    m_hMutex.reset();
    return 0;
}

void CApp::SetDialogColours()
{
    QPalette palette = QApplication::palette();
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

#include "app/capp.h"

#include "app/cmaindlg.h"
#include "platform/named_mutex.h"
#include "resources/lensora_resources.h"

#include <QColor>
#include <QPalette>

CApp::CApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("lensora"));
    setApplicationDisplayName(QStringLiteral("Lensora Pro"));
    setDesktopFileName(QStringLiteral("lensora"));
}

CApp::~CApp() = default;

bool CApp::InitInstance()
{
    m_hMutex = std::make_unique<CNamedMutex>(QString::fromLatin1(kSingleInstanceMutex));
    if (m_hMutex->AlreadyExists())
        return false;
    InitLensoraResources();
    CMainDlg dlg;
    SetDialogColours();
    dlg.DoModal();
    return false;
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

// Opening a file named on the command line or handed over by a later start of the program.
#include "app/cmaindlg.h"

void CMainDlg::OpenFromCommandLine(const QString& path)
{
    // To the front first, so that a question the opening asks is seen.
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
    OpenPicture(path);
}

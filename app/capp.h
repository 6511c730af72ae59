// The application object: one running copy at a time, the dialogs' colours, the main window.
#pragma once

#include <QApplication>
#include <QStringList>

#include <memory>

class CHandOverServer;
class CMainDlg;
class CNamedMutex;

// Name of the lock that marks a running copy; the hand-over socket is named after it.
inline constexpr char kSingleInstanceMutex[] = "{1C6780D1-4078-41fa-8F5F-8FCC82BD15DD}";

// How long a second start tries to hand its files to the running copy.
inline constexpr int kHandOverTimeoutMs = 10000;

class CApp : public QApplication {
    Q_OBJECT
public:
    CApp(int& argc, char** argv);
    ~CApp() override;

    // Runs the whole program: when another copy runs, hands it the files of the command line
    // (if any) and ends at once (a hand-over that fails is reported on standard error); else runs the main window until it closes, opening the first
    // file of the command line and every file a later start hands over. Always false: there is
    // no further message loop.
    bool InitInstance();
    // Releases the lock; the process's exit status: 1 when this start could not hand its files
    // to the running copy, else 0.
    int ExitInstance();

    // Background red 223, green 220, blue 203 with black text for every dialog and control.
    static void SetDialogColours();
    // Opens in dlg the first of the files each later start hands to server.
    static void ServeHandOver(CHandOverServer& server, CMainDlg& dlg);

private:
    // One line on standard error: the running copy did not take path.
    static void ReportHandOverFailure(const QString& path);

    std::unique_ptr<CNamedMutex> m_hMutex;
    int m_exitCode = 0;
};

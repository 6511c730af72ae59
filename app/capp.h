// The application object: one running copy at a time, the dialogs' colours, the main window.
#pragma once

#include <QApplication>

#include <memory>

class CNamedMutex;

// Name of the lock that marks a running copy.
inline constexpr char kSingleInstanceMutex[] = "{1C6780D1-4078-41fa-8F5F-8FCC82BD15DD}";

class CApp : public QApplication {
    Q_OBJECT
public:
    CApp(int& argc, char** argv);
    ~CApp() override;

    // Runs the whole program: ends at once when another copy runs, else runs the main window
    // until it closes. Always false: there is no further message loop.
    bool InitInstance();
    // Releases the lock; the process's exit status (0).
    int ExitInstance();

    // Background red 223, green 220, blue 203 with black text for every dialog and control.
    static void SetDialogColours();

private:
    std::unique_ptr<CNamedMutex> m_hMutex;
};

/*
 * Starts a private Xvfb for tests and drives its pointer with xdotool. Start checks that both
 * programs exist, forks Xvfb with a pipe for -displayfd, and blocks until the server writes its
 * display number, which becomes Display(). The destructor stops and reaps the server. XClick runs
 * xdotool through the shell against a given display.
 */
#include "tests/support/x_server.h"

#include "tests/support/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool OnPath(const std::string& program)
{
    // command -v is a shell builtin that succeeds only when the program would be found.
    return RunCommand("command -v " + ShellQuote(program) + " >/dev/null").status == 0;
}

}  // namespace

std::string MissingXPrograms()
{
    std::string missing;
    for (const char* program : {"Xvfb", "xdotool"}) {
        if (!OnPath(program))
            missing += (missing.empty() ? "" : " ") + std::string(program);
    }
    return missing;
}

bool CXServer::Start(std::string& whyNot)
{
    if (const std::string missing = MissingXPrograms(); !missing.empty()) {
        whyNot = "not installed: " + missing;
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        whyNot = "no pipe for Xvfb";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        whyNot = "cannot start Xvfb";
        return false;
    }
    if (pid == 0) {
        // The server writes its display number to the pipe once it accepts clients.
        close(fds[0]);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        // The write end stays open across exec, so Xvfb can write to it under this number.
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent keeps no write end, so the read below sees end of file if Xvfb dies without
    // writing.
    close(fds[1]);
    m_pid = pid;
    std::string number;
    char c = 0;
    // Reads one byte at a time up to the newline: "99\n" gives the display ":99".
    for (;;) {
        const ssize_t n = read(fds[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // m_pid stays set here, so the destructor still stops and reaps a server that started but
    // wrote nothing.
    if (number.empty()) {
        whyNot = "Xvfb did not start";
        return false;
    }
    m_display = ":" + number;
    return true;
}

CXServer::~CXServer()
{
    if (m_pid <= 0)
        return;
    // SIGTERM, then waitpid repeated across interrupts, so the server is reaped and leaves no
    // zombie.
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool XClick(const std::string& display, int x, int y, int button, int count)
{
    std::ostringstream command;
    // XClick(":99", 10, 20, 1, 2) runs DISPLAY=':99' xdotool mousemove --sync 10 20 click --repeat
    // 2 1; --sync waits until the pointer has arrived before clicking.
    command << "DISPLAY=" << ShellQuote(display) << " xdotool mousemove --sync " << x << ' ' << y
            << " click --repeat " << count << ' ' << button;
    return RunCommand(command.str()).status == 0;
}

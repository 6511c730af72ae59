// Tests that must go through the window system: a private X server (Xvfb) for the test's own
// windows, and mouse clicks made by xdotool as a hand makes them, so that they meet every grab
// and modal block of the real desktop (a click synthesised inside Qt passes them by).
#pragma once

#include <string>
#include <sys/types.h>

class CXServer {
public:
    CXServer() = default;
    ~CXServer();
    CXServer(const CXServer&) = delete;
    CXServer& operator=(const CXServer&) = delete;

    // Starts Xvfb on a free display of its own choosing (-displayfd) with one 1280 x 1024 screen
    // and waits until it accepts clients. False with the reason in whyNot when it cannot run
    // (Xvfb or xdotool missing, or the server did not start).
    bool Start(std::string& whyNot);
    // ":N" once started, else empty.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The programs the X tests need that are not on the PATH ("Xvfb", "xdotool"), separated by
// blanks; empty when all are there.
std::string MissingXPrograms();

// Moves the pointer of display to the screen point (x, y) and clicks button (1 left, 3 right)
// through the X server's test extension; count clicks in a row make a double click. False when
// xdotool failed.
bool XClick(const std::string& display, int x, int y, int button = 1, int count = 1);

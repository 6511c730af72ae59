// Running part of a test as another, unprivileged user: permission cases mean nothing to root,
// which may write any file. Available when the test runs as root and the system has the user
// "nobody"; otherwise the reason is given for a skip. When the test does not run as root it is
// unprivileged already and runs the work itself.
#pragma once

#include <functional>
#include <optional>
#include <string>

// The user id and group id the work runs as (nullopt with reason when none is available).
struct OtherUser {
    unsigned uid = 0;
    unsigned gid = 0;
};
std::optional<OtherUser> UnprivilegedUser(std::string* reason);

// Runs work in a child process as UnprivilegedUser() and returns its result (0 to 255), or
// the work's result in this process when not root; nullopt with reason when neither is
// possible.
std::optional<int> RunUnprivileged(const std::function<int()>& work, std::string* reason);

// A shell command prefix that runs a command as UnprivilegedUser() (empty when not root).
std::string UnprivilegedCommandPrefix();

#include "tests/support/other_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<OtherUser> UnprivilegedUser(std::string* reason)
{
    if (::geteuid() != 0)
        return OtherUser{::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        if (reason)
            *reason = "running as root and the system has no user \"nobody\" to check "
                      "permissions as";
        return std::nullopt;
    }
    return OtherUser{nobody->pw_uid, nobody->pw_gid};
}

std::optional<int> RunUnprivileged(const std::function<int()>& work, std::string* reason)
{
    const std::optional<OtherUser> user = UnprivilegedUser(reason);
    if (!user)
        return std::nullopt;
    if (::geteuid() != 0)
        return work();
    const pid_t child = ::fork();
    if (child < 0) {
        if (reason)
            *reason = "cannot start a process";
        return std::nullopt;
    }
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
            ::setresuid(user->uid, user->uid, user->uid) != 0)
            ::_exit(254);
        ::_exit(work() & 0xFF);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 254) {
        if (reason)
            *reason = "cannot run as user \"nobody\"";
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

std::string UnprivilegedCommandPrefix()
{
    const std::optional<OtherUser> user = UnprivilegedUser(nullptr);
    if (::geteuid() != 0 || !user)
        return {};
    return "setpriv --reuid=" + std::to_string(user->uid) + " --regid=" +
           std::to_string(user->gid) + " --clear-groups ";
}

/*
 * Lets a test act as a user that is not root, either through an existing user or one it creates
 * and removes. A forked child drops supplementary groups, then sets its group ids before its user
 * ids, runs the work and exits with the result's low byte; the parent waits and reads that status
 * back. Exit status 254 is reserved to mean the child could not change user. External tools are
 * found by absolute path and run without a shell.
 */
#include "tests/support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

std::optional<OtherUser> UnprivilegedUser(std::string* reason)
{
    // Not root: the caller is unprivileged already, so its own effective ids are the answer.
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
        // Groups and gid first: once setresuid gives up root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
            ::setresuid(user->uid, user->uid, user->uid) != 0)
            ::_exit(254);
        ::_exit(work() & 0xFF);
    }
    int status = 0;
    // A work result of 254 is indistinguishable from a failed user change and also yields nullopt.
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
    // Empty both when not root and when there is no "nobody", so the command then runs as the
    // caller.
    if (::geteuid() != 0 || !user)
        return {};
    // The trailing blank lets the caller append the command directly, e.g. "setpriv --reuid=65534
    // --regid=65534 --clear-groups ls".
    return "setpriv --reuid=" + std::to_string(user->uid) + " --regid=" +
           std::to_string(user->gid) + " --clear-groups ";
}

namespace {

// Exit status of a child that could not become the user.
constexpr int kNotBecome = 254;

bool Become(const OtherUser& user)
{
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
           ::setresuid(user.uid, user.uid, user.uid) == 0;
}

// Runs a command without a shell; its exit status, -1 when it did not run.
int RunProgram(const std::vector<std::string>& arguments)
{
    // execv does not search the PATH, so arguments[0] must be a full path such as one from Tool;
    // 127 means the exec itself failed.
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

const char* Tool(const char* name)
{
    // The returned pointer refers to one static string that the next call overwrites, which is why
    // the callers copy it into a std::string at once.
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
        static std::string path;
        path = std::string(folder) + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path.c_str();
    }
    return nullptr;
}

} // namespace

CThrowawayUser::CThrowawayUser()
{
    if (::geteuid() != 0) {
        m_reason = "making another user for the test needs root";
        return;
    }
    const char* useradd = Tool("useradd");
    if (!useradd) {
        m_reason = "the system has no useradd to make another user with";
        return;
    }
    const std::string tool = useradd;
    // Deriving the name from the process id keeps test processes running side by side from
    // colliding.
    m_name = "lensora-t" + std::to_string(::getpid());
    // The user database is locked while another useradd or userdel runs: try again then.
    for (int attempt = 0; attempt < 50 && !m_made; ++attempt) {
        m_made = RunProgram({tool, "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                             m_name}) == 0;
        if (!m_made)
            ::usleep(100 * 1000);
    }
    // A zero exit from useradd is confirmed by looking the user up, which also supplies its ids.
    const passwd* entry = m_made ? ::getpwnam(m_name.c_str()) : nullptr;
    if (!entry) {
        m_made = false;
        m_reason = "useradd could not make the user " + m_name;
        return;
    }
    m_ids = OtherUser{entry->pw_uid, entry->pw_gid};
}

CThrowawayUser::~CThrowawayUser()
{
    if (!m_made)
        return;
    if (const char* userdel = Tool("userdel")) {
        const std::string tool = userdel;
        // Stops once userdel succeeds or the user no longer exists, whichever comes first.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (RunProgram({tool, m_name}) == 0 || !::getpwnam(m_name.c_str()))
                break;
            ::usleep(100 * 1000);
        }
    }
}

int CThrowawayUser::Start(const std::function<int()>& work) const
{
    if (!m_made)
        return -1;
    // A failed fork returns a negative value, which FinishChild turns into nullopt like the -1 of
    // an unmade user.
    const pid_t child = ::fork();
    if (child == 0) {
        if (!Become(m_ids))
            ::_exit(kNotBecome);
        ::_exit(work() & 0xFF);
    }
    return child;
}

std::optional<int> CThrowawayUser::Run(const std::function<int()>& work) const
{
    return FinishChild(Start(work));
}

// Reaps a child started by Start; pid <= 0 covers both a failed fork and an unmade user.
std::optional<int> FinishChild(int pid)
{
    if (pid <= 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kNotBecome)
        return std::nullopt;
    return WEXITSTATUS(status);
}

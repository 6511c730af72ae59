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

// A user made for one test and removed again when the object goes: a system user with no home
// and no login shell, so that files and processes of "another local user" are really someone
// else's. Only root can make one; otherwise SkipReason() says why there is none.
class CThrowawayUser {
public:
    CThrowawayUser();
    ~CThrowawayUser();
    CThrowawayUser(const CThrowawayUser&) = delete;
    CThrowawayUser& operator=(const CThrowawayUser&) = delete;

    bool IsValid() const { return m_made; }
    const std::string& SkipReason() const { return m_reason; }
    const OtherUser& Ids() const { return m_ids; }

    // Runs work in a child process as this user and returns its result (0 to 255), nullopt
    // when the child could not become the user.
    std::optional<int> Run(const std::function<int()>& work) const;
    // Starts work in a child process as this user and returns at once; the child's process id,
    // or -1. Collect it with FinishChild.
    int Start(const std::function<int()>& work) const;

private:
    std::string m_name;
    OtherUser m_ids;
    bool m_made = false;
    std::string m_reason;
};

// Waits for a child of Start and returns its result (0 to 255), nullopt when it did not end
// normally or could not become the user.
std::optional<int> FinishChild(int pid);

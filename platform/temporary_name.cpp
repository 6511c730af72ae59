/*
 * Builds temporary names, reads the owning process id back out of them, and sweeps a folder of
 * such files. TemporaryNameOwner parses exactly the tail that TemporaryNameFor appends. It is also
 * the callback that RemoveStaleTemporaries hands to RemoveStaleFiles.
 */
#include "platform/temporary_name.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kMarker = ".lensora-";
constexpr std::string_view kEnding = ".tmp";

bool IsUtf8Continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// True when a process with that id runs (or exists but is not ours to signal).
bool ProcessRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::string TemporaryNameFor(std::string_view name, pid_t pid, unsigned attempt)
{
    const std::string tail = std::string(kMarker) + std::to_string(pid) + '-' +
                             std::to_string(attempt) + std::string(kEnding);
    // This is the room left after the leading dot and the tail. For pid 1234 and attempt 0 the
    // tail is 19 bytes, which leaves 235 bytes for the name.
    const size_t room = kMaxFileNameBytes - 1 - tail.size();
    size_t keep = name.size();
    if (keep > room) {
        keep = room;
        // Cut before a whole character, never inside its UTF-8 sequence.
        while (keep > 0 && IsUtf8Continuation(name[keep]))
            --keep;
    }
    return '.' + std::string(name.substr(0, keep)) + tail;
}

pid_t TemporaryNameOwner(std::string_view name)
{
    // A valid name has at least 17 bytes: the dot, the marker, one digit on each side of the dash,
    // and the ending.
    if (name.size() < 1 + kMarker.size() + 3 + kEnding.size() || name.front() != '.' ||
        !name.ends_with(kEnding))
        return -1;
    // The last marker is taken, so a name that itself contains the marker still parses. A marker
    // at 0 means the dot that TemporaryNameFor adds is missing.
    const size_t marker = name.rfind(kMarker);
    if (marker == std::string_view::npos || marker == 0)
        return -1;
    const char* const first = name.data() + marker + kMarker.size();
    const char* const last = name.data() + name.size() - kEnding.size();
    pid_t pid = 0;
    auto [dash, ec] = std::from_chars(first, last, pid);
    if (ec != std::errc() || dash == first || pid <= 0 || dash == last || *dash != '-')
        return -1;
    unsigned attempt = 0;
    const auto [end, ec2] = std::from_chars(dash + 1, last, attempt);
    if (ec2 != std::errc() || end == dash + 1 || end != last)
        return -1;
    return pid;
}

int RemoveStaleTemporaries(const std::string& folder, long maxAgeSeconds)
{
    return RemoveStaleFiles(folder, TemporaryNameOwner, maxAgeSeconds);
}

int RemoveStaleFiles(const std::string& folder, pid_t (*ownerOf)(std::string_view),
                     long maxAgeSeconds)
{
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return 0;
    }
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // This process's own temporaries may still be being written.
        const pid_t owner = ownerOf(entry->d_name);
        if (owner < 0 || owner == ::getpid())
            continue;
        struct stat info {};
        // A link is judged as itself, not its target, so it fails S_ISREG and is left alone.
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // With 3600 seconds, a file untouched for two hours is removed even when its pid runs
        // again.
        const bool old = now - info.st_mtime > maxAgeSeconds;
        if (old || !ProcessRuns(owner)) {
            if (::unlinkat(folderFd, entry->d_name, 0) == 0)
                ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

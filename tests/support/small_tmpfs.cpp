#include "tests/support/small_tmpfs.h"

#include "tests/support/mount_namespace.h"
#include "tests/support/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char kFiller[] = "filler";

// Every process that can mount a small tmpfs moves into a mount namespace of its own before
// main, while it still has a single thread (a threaded process may not leave its namespace):
// its mounts then vanish with it, even when a test crashes before unmounting. Without root
// nothing changes, and the constructor says why it skips.
std::string g_noNamespaceReason;
const bool g_inOwnMountNamespace = EnterPrivateMountNamespace(g_noNamespaceReason);

} // namespace

CSmallTmpfs::CSmallTmpfs(size_t bytes)
{
    m_path = MakeTempDir("tmpfs");
    if (::geteuid() != 0) {
        m_skipReason = "full-disk case needs root to mount a small tmpfs (run the tests as root)";
        return;
    }
    if (!g_inOwnMountNamespace) {
        m_skipReason = "full-disk case needs a mount namespace of its own (" + g_noNamespaceReason
                       + "), so that no mount outlives the test";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_skipReason = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

CSmallTmpfs::~CSmallTmpfs()
{
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool CSmallTmpfs::Fill()
{
    const std::string filler = (m_path / kFiller).string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string block(4096, 'f');
    bool full = false;
    // Whole pages first, then single bytes until not even one more fits.
    for (size_t size : {block.size(), size_t{1}}) {
        for (;;) {
            const ssize_t written = ::write(fd, block.data(), size);
            if (written == static_cast<ssize_t>(size))
                continue;
            full = written < 0 && errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

void CSmallTmpfs::Unfill()
{
    ::unlink((m_path / kFiller).c_str());
}

#include "platform/atomic_writer.h"

#include "platform/temporary_name.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries of a fresh temporary name before giving up (another writer may hold one).
constexpr unsigned kNameAttempts = 100;
// Links followed before the chain counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Forces the folder's entry for a renamed file to the disk; failures only cost durability.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves from to to unless to exists (as anything, a dangling link too). 0, or the error
// number: EEXIST when to exists.
int MoveNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a new link fails where a name exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::string ResolveLinkTarget(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0)
            return current;
        link.resize(static_cast<size_t>(length));
        current = link.starts_with('/') ? link : FolderOf(current) + '/' + link;
    }
    errno = ELOOP;
    return {};
}

CAtomicWriter::~CAtomicWriter()
{
    Abandon();
}

bool CAtomicWriter::Fail(int error)
{
    if (m_error == 0)
        m_error = error != 0 ? error : EIO;
    Abandon();
    return false;
}

bool CAtomicWriter::Open(const std::string& path, AtomicMode mode, TemporaryNamer namer)
{
    Abandon();
    m_error = 0;
    m_mode = mode;
    m_target.clear();
    if (path.empty() || path.back() == '/')
        return Fail(ENOENT);
    // A new file goes to the name given: a link there is a name in use, not a way elsewhere.
    m_target = mode == AtomicMode::NeverReplace ? path : ResolveLinkTarget(path);
    if (m_target.empty())
        return Fail(errno);

    struct stat existing {};
    const bool replaces =
        mode == AtomicMode::Replace && ::stat(m_target.c_str(), &existing) == 0;
    if (replaces) {
        if (S_ISDIR(existing.st_mode))
            return Fail(EISDIR);
        if (!S_ISREG(existing.st_mode))
            return Fail(EINVAL);
        // The rename needs only the folder's permission; the file's own must be asked.
        if (::access(m_target.c_str(), W_OK) != 0)
            return Fail(errno);
    } else if (mode == AtomicMode::Replace && errno != ENOENT) {
        return Fail(errno);
    }

    const std::string folder = FolderOf(m_target);
    const std::string name = NameOf(m_target);
    for (unsigned attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string temporary = folder + '/' + namer(name, ::getpid(), attempt);
        // Readable by the owner only until it holds the old file's mode.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              replaces ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(errno);
        }
        m_temporary = temporary;
        if (replaces) {
            // Owner and group as before where the system allows (the owner only for root),
            // then the mode (a change of owner clears set-id bits).
            if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
                if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
                    (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
            }
            if (::fchmod(fd, existing.st_mode & 07777) != 0) {
                const int error = errno;
                ::close(fd);
                return Fail(error);
            }
        }
        m_stream = ::fdopen(fd, "wb");
        if (!m_stream) {
            const int error = errno;
            ::close(fd);
            return Fail(error);
        }
        return true;
    }
    return Fail(EEXIST);
}

bool CAtomicWriter::Write(const void* data, size_t size)
{
    if (!m_stream)
        return Fail(m_error != 0 ? m_error : EBADF);
    errno = 0;
    if (size != 0 && std::fwrite(data, 1, size, m_stream) != size)
        return Fail(errno);
    return true;
}

bool CAtomicWriter::Commit(bool sync)
{
    if (!m_stream)
        return Fail(m_error != 0 ? m_error : EBADF);
    // Errors of buffered writes show only here: a full disk, a quota, a network share gone.
    // A stream that failed earlier fails its flush again, which names the reason.
    errno = 0;
    const bool flushed = std::fflush(m_stream) == 0;
    if (!flushed || std::ferror(m_stream))
        return Fail(errno);
    if (sync && ::fsync(::fileno(m_stream)) != 0)
        return Fail(errno);
    FILE* const stream = m_stream;
    m_stream = nullptr;
    if (std::fclose(stream) != 0)
        return Fail(errno);
    return Place(sync);
}

bool CAtomicWriter::CommitAs(const std::string& path)
{
    if (m_mode != AtomicMode::NeverReplace || m_stream || m_temporary.empty() || path.empty())
        return Fail(EBADF);
    m_error = 0;
    m_target = path;
    return Place(false);
}

bool CAtomicWriter::Place(bool sync)
{
    if (m_mode == AtomicMode::NeverReplace) {
        const int error = MoveNoReplace(m_temporary, m_target);
        if (error == EEXIST) {
            // The file found there stays; the whole temporary waits for another name.
            m_error = EEXIST;
            return false;
        }
        if (error != 0)
            return Fail(error);
    } else if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        return Fail(errno);
    }
    m_temporary.clear();
    if (sync)
        SyncFolder(FolderOf(m_target));
    return true;
}

void CAtomicWriter::Abandon()
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

int WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    CAtomicWriter writer;
    if (!writer.Open(path) || !writer.Write(data, size) || !writer.Commit(true))
        return writer.Error();
    return 0;
}

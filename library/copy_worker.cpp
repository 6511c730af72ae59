#include "library/copy_worker.h"

#include "library/library_folders.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr char kTemporaryPrefix[] = ".lensora-import-";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // False when closing reports an error (a delayed write failure).
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies from the current offset of source to the current offset of dest until the end of
// source. In-kernel copying first; plain reads and writes where the file systems refuse it.
bool CopyContents(int source, int dest)
{
    bool inKernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (inKernel) {
            const ssize_t copied = ::copy_file_range(source, nullptr, dest, nullptr, kChunk, 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP
                && errno != EBADF && errno != EPERM)
                return false;
            inKernel = false;
            buffer.resize(kChunk);
        }
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAll(dest, buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

// Makes a new, empty temporary file in folder; its path goes to path.
FileDescriptor MakeTemporary(const QByteArray& folder, QByteArray& path)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + '/' + kTemporaryPrefix + QByteArray::number(::getpid()) + '-'
               + QByteArray::number(counter.fetch_add(1));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return FileDescriptor(fd);
    }
    return FileDescriptor();
}

bool IsFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The names of the plain files directly inside the folder open as folderFd, in listing order.
// A listing cut short (a pulled card) gives the names read until then.
std::vector<QByteArray> ListPlainFiles(int folderFd)
{
    std::vector<QByteArray> names;
    const int listingFd = ::dup(folderFd);
    if (listingFd < 0)
        return names;
    DIR* folder = ::fdopendir(listingFd);
    if (folder == nullptr) {
        ::close(listingFd);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat status {};
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode))
            continue;
        names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    return names;
}

// Copies the open regular file source into a new temporary file in destFolder and renames it
// to destFolder/name. True when the whole file arrived under its name; on failure nothing new
// is left in destFolder.
bool CopyFileReplacing(int sourceFd, const QByteArray& destFolder, const QByteArray& name)
{
    struct stat status {};
    if (::fstat(sourceFd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    QByteArray temporary;
    FileDescriptor dest = MakeTemporary(destFolder, temporary);
    if (!dest.IsOpen())
        return false;
    const timespec times[2] = {status.st_atim, status.st_mtim};
    const bool whole = CopyContents(sourceFd, dest.Get());
    // The card's time of the picture is kept, as a copy in a file manager does.
    if (whole)
        ::futimens(dest.Get(), times);
    const bool closed = dest.Close();
    if (!whole || !closed
        || ::rename(temporary.constData(), (destFolder + '/' + name).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

}  // namespace

int CopyWorker(const QString& cardFolder, const QString& libraryFolder,
               const std::atomic<bool>& stop, const CopyProgress& progress,
               std::chrono::milliseconds pause)
{
    if (cardFolder.isEmpty() || libraryFolder.isEmpty())
        return -1;
    const QByteArray dest = QFile::encodeName(libraryFolder);
    if (!IsDirectory(libraryFolder))
        CreateDirectories(libraryFolder);
    const FileDescriptor folder(
        ::open(QFile::encodeName(cardFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<QByteArray> names;
    if (folder.IsOpen())
        names = ListPlainFiles(folder.Get());
    const int total = static_cast<int>(names.size());
    if (progress)
        progress(0, total);
    // The pauses add up to pause per file: a wake-up that came late (a busy machine) shortens
    // the next pause instead of slowing the whole copy down.
    std::chrono::steady_clock::duration owed{0};
    for (int i = 0; i < total && !stop.load(); ++i) {
        if (!IsFolder(dest))
            CreateDirectories(libraryFolder);
        // Not following links and not waiting on a pipe put in place of the file meanwhile.
        const FileDescriptor source(::openat(folder.Get(), names[i].constData(),
                                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (source.IsOpen())
            CopyFileReplacing(source.Get(), dest, names[i]);
        if (progress)
            progress(i + 1, total);
        if (stop.load())
            break;
        owed += pause;
        if (owed > owed.zero()) {
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(owed);
            owed -= std::chrono::steady_clock::now() - start;
        }
    }
    return 0;
}

#include "library/copy_worker.h"

#include "library/library_folders.h"
#include "platform/atomic_writer.h"
#include "platform/file_name.h"
#include "platform/temporary_name.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr char kTemporaryPrefix[] = ".lensora-import-";
// Names tried for one card file before it is given up: its own and "2-" to "<k>-".
constexpr int kMaxNames = 1000;
// A temporary of another process that is older than this is left over even when a process of
// its number runs (numbers are reused).
constexpr time_t kLeftoverAgeSeconds = 3600;
// The longest sleep of the pause after a file before the stop flag is looked at again.
constexpr std::chrono::milliseconds kPauseSlice{5};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The result of one file: where it went, or the system's error number (0: it went somewhere).
enum class Outcome { Copied, Renamed, Skipped, Failed };
struct FileResult {
    Outcome outcome = Outcome::Failed;
    CopyReport::Failure failure = CopyReport::Failure::None;
    int error = 0;
};

FileResult Failed(int error)
{
    return {Outcome::Failed, CopyReport::Failure::System, error};
}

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

// Reads up to size bytes; fewer only at the end of the file. -1 with errno on an error.
ssize_t ReadFull(int fd, char* data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Copies from the current offset of source to the current offset of dest until the end of
// source; copied counts the bytes. In-kernel copying first; plain reads and writes where the
// file systems refuse it. False with errno set on an error.
bool CopyContents(int source, int dest, off_t& copied)
{
    bool inKernel = true;
    std::vector<char> buffer;
    copied = 0;
    for (;;) {
        if (inKernel) {
            const ssize_t n = ::copy_file_range(source, nullptr, dest, nullptr, kChunk, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0)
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
        copied += got;
    }
}

bool IsFolder(const QByteArray& path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// True when both are regular files (links not followed) with the same bytes.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const FileDescriptor first(::open(a.constData(), flags));
    const FileDescriptor second(::open(b.constData(), flags));
    struct stat one {}, two {};
    if (!first.IsOpen() || !second.IsOpen() || ::fstat(first.Get(), &one) != 0
        || ::fstat(second.Get(), &two) != 0 || !S_ISREG(one.st_mode) || !S_ISREG(two.st_mode)
        || one.st_size != two.st_size)
        return false;
    std::vector<char> left(kChunk), right(kChunk);
    for (;;) {
        const ssize_t n = ReadFull(first.Get(), left.data(), left.size());
        const ssize_t m = ReadFull(second.Get(), right.data(), right.size());
        if (n < 0 || n != m)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(left.data(), right.data(), static_cast<size_t>(n)) != 0)
            return false;
    }
}

// The hidden name of an import's temporary: ".lensora-import-<pid>-<n>", whatever the file's
// name (the card's names are the camera's own, and a leftover says whose import it was).
std::string ImportTemporaryName(std::string_view, pid_t pid, unsigned attempt)
{
    return kTemporaryPrefix + std::to_string(pid) + '-' + std::to_string(attempt);
}

// Places the whole temporary of writer at the card file's name in destFolder, or at the first
// clash name that is free; skipped when one of those names holds the same bytes. The
// temporary is gone afterwards in every case.
FileResult PlaceTemporary(CAtomicWriter& writer, const QByteArray& destFolder,
                          const QByteArray& name)
{
    for (int k = 1; k <= kMaxNames; ++k) {
        const QByteArray target = destFolder + '/' + (k == 1 ? name : ClashName(name, k));
        const bool placed =
            k == 1 ? writer.Commit(false) : writer.CommitAs(target.toStdString());
        if (placed)
            return {k == 1 ? Outcome::Copied : Outcome::Renamed};
        const int error = writer.Error();
        if (error != EEXIST)
            return Failed(error);
        if (SameBytes(QByteArray::fromStdString(writer.TemporaryPath()), target)) {
            writer.Abandon();
            return {Outcome::Skipped};
        }
    }
    writer.Abandon();
    return Failed(EEXIST);
}

// Copies the card file name of the folder open as folderFd into the library folder through
// the atomic writer, never replacing a library file. A file whose size changes while it is
// copied is copied once more; then it is not kept.
FileResult CopyOneFile(int folderFd, const QByteArray& name, const QByteArray& destFolder)
{
    // Not following links and not waiting on a pipe put in place of the file meanwhile.
    const FileDescriptor source(
        ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!source.IsOpen())
        return Failed(errno);
    const std::string target = (destFolder + '/' + name).toStdString();
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat before {}, after {};
        if (::fstat(source.Get(), &before) != 0)
            return Failed(errno);
        if (!S_ISREG(before.st_mode))
            return Failed(EINVAL);
        if (::lseek(source.Get(), 0, SEEK_SET) != 0)
            return Failed(errno);
        CAtomicWriter writer;
        if (!writer.Open(target, AtomicMode::NeverReplace, ImportTemporaryName))
            return Failed(writer.Error());
        off_t copied = 0;
        int error = CopyContents(source.Get(), writer.Descriptor(), copied) ? 0 : errno;
        if (error == 0 && ::fstat(source.Get(), &after) != 0)
            error = errno;
        const bool changed = error == 0
                             && (after.st_size != before.st_size || copied != before.st_size);
        if (error == 0 && !changed) {
            // The card's time of the picture is kept, as a copy in a file manager does.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ::futimens(writer.Descriptor(), times);
            return PlaceTemporary(writer, destFolder, name);
        }
        writer.Abandon();
        if (error != 0)
            return Failed(error);
    }
    return {Outcome::Failed, CopyReport::Failure::FileChanged, 0};
}

// Opens one level of the camera folder below parent, not following a link and only on the
// volume's own device. Invalid when it is missing or not a folder (nothing to copy, no
// failure), or with the failure in report.
FileDescriptor OpenLevel(int parent, const QByteArray& level, dev_t device, CopyReport& report)
{
    FileDescriptor folder(
        ::openat(parent, level.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder.IsOpen()) {
        const int error = errno;
        if (::fstatat(parent, level.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(status.st_mode))
            report.failure = CopyReport::Failure::FolderOutside;
        else if (error != ENOENT && error != ENOTDIR) {
            report.failure = CopyReport::Failure::System;
            report.error = error;
        }
        return FileDescriptor();
    }
    if (::fstat(folder.Get(), &status) != 0 || status.st_dev != device) {
        report.failure = CopyReport::Failure::FolderOutside;
        return FileDescriptor();
    }
    return folder;
}

// Opens the camera folder "<root>/<level>/<level>": the volume's root as named (its mount
// point may be reached through links), then the two levels below it through OpenLevel.
FileDescriptor OpenCameraFolder(QByteArray path, CopyReport& report)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype second = path.lastIndexOf('/');
    const qsizetype first = second > 0 ? path.lastIndexOf('/', second - 1) : -1;
    if (first < 0)
        return FileDescriptor(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray root = first == 0 ? QByteArray("/") : path.left(first);
    const FileDescriptor volume(::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!volume.IsOpen() || ::fstat(volume.Get(), &status) != 0) {
        // A volume gone already has nothing to copy.
        if (errno != ENOENT && errno != ENOTDIR) {
            report.failure = CopyReport::Failure::System;
            report.error = errno;
        }
        return FileDescriptor();
    }
    const FileDescriptor dcim =
        OpenLevel(volume.Get(), path.mid(first + 1, second - first - 1), status.st_dev, report);
    if (!dcim.IsOpen())
        return FileDescriptor();
    return OpenLevel(dcim.Get(), path.mid(second + 1), status.st_dev, report);
}

// The names of the plain files directly inside the folder open as folderFd, in listing order.
// A listing cut short (a pulled card) gives the names read until then and its error in report.
std::vector<QByteArray> ListPlainFiles(int folderFd, CopyReport& report)
{
    std::vector<QByteArray> names;
    const int listingFd = ::dup(folderFd);
    DIR* folder = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (folder == nullptr) {
        report.failure = CopyReport::Failure::System;
        report.error = errno;
        if (listingFd >= 0)
            ::close(listingFd);
        return names;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) {
            if (errno != 0) {
                report.failure = CopyReport::Failure::System;
                report.error = errno;
            }
            break;
        }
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

// The process number of an import temporary's name, or -1 for any other name.
pid_t LeftoverOwner(std::string_view name)
{
    constexpr std::string_view prefix(kTemporaryPrefix);
    if (!name.starts_with(prefix))
        return -1;
    name.remove_prefix(prefix.size());
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size())
        return -1;
    pid_t pid = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i == dash)
            continue;
        if (name[i] < '0' || name[i] > '9')
            return -1;
        if (i < dash)
            pid = pid * 10 + (name[i] - '0');
    }
    return pid > 0 ? pid : -1;
}

}  // namespace

QByteArray ClashName(const QByteArray& name, int k)
{
    QByteArray result = QByteArray::number(k) + '-';
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0) {
        // The picture number is read from the last four characters before the dot.
        const qsizetype characters = QString::fromUtf8(name.left(dot)).size();
        if (characters < 4)
            result += QByteArray(4 - characters, '0');
    }
    return result + name;
}

int RemoveImportLeftovers(const QString& folder)
{
    return RemoveStaleFiles(FileNameBytes(folder).toStdString(), LeftoverOwner,
                            kLeftoverAgeSeconds);
}

CopyReport CopyWorker(const QString& cardFolder, const QString& libraryFolder,
                      const std::atomic<bool>& stop, const CopyProgress& progress,
                      std::chrono::milliseconds pause)
{
    CopyReport report;
    if (cardFolder.isEmpty() || libraryFolder.isEmpty())
        return report;
    const QByteArray dest = FileNameBytes(libraryFolder);
    if (!IsDirectory(libraryFolder))
        CreateDirectories(libraryFolder);
    RemoveImportLeftovers(libraryFolder);
    const FileDescriptor folder = OpenCameraFolder(FileNameBytes(cardFolder), report);
    std::vector<QByteArray> names;
    if (folder.IsOpen())
        names = ListPlainFiles(folder.Get(), report);
    const int total = static_cast<int>(names.size());
    report.found = total;
    if (progress)
        progress(0, total);
    // The pauses add up to pause per file: a wake-up that came late (a busy machine) shortens
    // the next pause instead of slowing the whole copy down.
    std::chrono::steady_clock::duration owed{0};
    for (int i = 0; i < total; ++i) {
        if (stop.load()) {
            report.stopped = true;
            break;
        }
        if (!IsFolder(dest))
            CreateDirectories(libraryFolder);
        const FileResult result = CopyOneFile(folder.Get(), names[i], dest);
        switch (result.outcome) {
        case Outcome::Copied:
            ++report.copied;
            break;
        case Outcome::Renamed:
            ++report.renamed;
            break;
        case Outcome::Skipped:
            ++report.skipped;
            break;
        case Outcome::Failed:
            if (report.failure == CopyReport::Failure::None) {
                report.failure = result.failure;
                report.error = result.error;
                report.fileName = names[i];
            }
            break;
        }
        if (progress)
            progress(i + 1, total);
        if (i + 1 == total)
            break;
        if (stop.load()) {
            report.stopped = true;
            break;
        }
        owed += pause;
        if (owed > owed.zero()) {
            // In slices, so that a stop does not wait for the pause.
            const auto start = std::chrono::steady_clock::now();
            const auto end = start + owed;
            for (auto now = start; now < end && !stop.load();
                 now = std::chrono::steady_clock::now())
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    end - now, kPauseSlice));
            owed -= std::chrono::steady_clock::now() - start;
        }
    }
    return report;
}

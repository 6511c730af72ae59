#include "camera/capture_still.h"

#include "camera/capture_name.h"
#include "image/file_stream.h"
#include "image/picture.h"
#include "image/picture_qt.h"
#include "platform/atomic_writer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <new>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <tuple>

namespace {

constexpr float kCaptureQuality = 90.0f;
constexpr size_t kWriteBuffer = 256 * 1024;
// "DSCI0013.JPG"
constexpr size_t kCaptureNameBytes = 12;

// The folder's identity: its path as given and the file it is.
struct FolderKey {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;

    bool operator<(const FolderKey& other) const
    {
        return std::tie(path, device, inode) < std::tie(other.path, other.device, other.inode);
    }
};

// What the captures know of a folder: its time of change as our last capture left it, and the
// next number to hand out.
struct KeptNumber {
    timespec changed {};
    int next = 1;
};

std::mutex g_mutex;
std::map<FolderKey, KeptNumber> g_kept;

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder's key and status; false when it cannot be looked at.
bool LookAt(const std::string& folder, FolderKey& key, struct stat& status)
{
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    key = {folder, status.st_dev, status.st_ino};
    return true;
}

// The names of the folder that can be capture names (12 bytes, see capture_name.h), read
// without sorting and without looking at the files; false when it cannot be read.
bool ListCandidates(const std::string& folder, QStringList& names)
{
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            complete = errno == 0;
            break;
        }
        if (std::strlen(entry->d_name) == kCaptureNameBytes)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return complete;
}

// The kept number of the folder, listing it when it is new to us or changed by someone else
// since our last capture. Caller holds g_mutex.
KeptNumber* KeptLocked(const std::string& folder, FolderKey& key)
{
    struct stat status {};
    if (!LookAt(folder, key, status))
        return nullptr;
    auto found = g_kept.find(key);
    if (found != g_kept.end() && SameTime(found->second.changed, status.st_mtim))
        return &found->second;
    // The time is taken before the listing: a change during it shows at the next capture.
    QStringList names;
    if (!ListCandidates(folder, names))
        return nullptr;
    KeptNumber& kept = g_kept[key];
    kept.changed = status.st_mtim;
    kept.next = NextCaptureNumber(names);
    return &kept;
}

// Hands out the folder's next number: 1..9999, 0 when none is left, -1 when the folder
// cannot be looked at. Caller holds g_mutex.
int TakeNumberLocked(const std::string& folder)
{
    FolderKey key;
    KeptNumber* kept = KeptLocked(folder, key);
    if (kept == nullptr)
        return -1;
    if (kept->next < 1 || kept->next > kLastCaptureNumber) {
        kept->next = -1;
        return 0;
    }
    return kept->next++;
}

// Forgets what is known of the folder: its next capture lists it again (a number handed out
// for a capture that failed is then free again).
void ForgetLocked(const std::string& folder)
{
    FolderKey key;
    struct stat status {};
    if (LookAt(folder, key, status))
        g_kept.erase(key);
    else
        std::erase_if(g_kept, [&](const auto& entry) { return entry.first.path == folder; });
}

std::string PathOf(const std::string& folder, int number)
{
    return folder + '/' + CaptureFileName(number).toStdString();
}

// Runs change, a change of the folder by this capture, keeping the folder's time of change
// known when nobody else changed it since our last look (otherwise its next capture lists it).
// Caller holds g_mutex.
template <typename Change>
bool OwnChangeLocked(const std::string& folder, Change change)
{
    FolderKey key;
    struct stat before {};
    if (!LookAt(folder, key, before))
        return change();
    const auto found = g_kept.find(key);
    const bool known = found != g_kept.end() && SameTime(found->second.changed, before.st_mtim);
    const bool changed = change();
    struct stat after {};
    if (known && LookAt(folder, key, after))
        found->second.changed = after.st_mtim;
    else if (found != g_kept.end())
        g_kept.erase(found);
    return changed;
}

// Moves the writer's whole temporary to the number held, or to the next free one. Saved,
// NumbersUsedUp or SaveFailed; *placed holds the number used. Caller holds g_mutex.
CaptureResult PlaceLocked(CAtomicWriter& writer, const std::string& folder, int number, int* placed)
{
    bool first = true;
    for (;;) {
        const bool moved = OwnChangeLocked(folder, [&] {
            return first ? writer.Commit(false) : writer.CommitAs(PathOf(folder, number));
        });
        first = false;
        if (moved) {
            *placed = number;
            return CaptureResult::Saved;
        }
        if (writer.Error() != EEXIST)
            return CaptureResult::SaveFailed;
        // The name was taken meanwhile: the file there stays, ours takes the next number.
        number = TakeNumberLocked(folder);
        if (number == 0)
            return CaptureResult::NumbersUsedUp;
        if (number < 0)
            return CaptureResult::SaveFailed;
    }
}

} // namespace

CaptureResult CaptureStill(const QImage& frame, const QString& folder, QString* savedPath)
{
    if (frame.isNull() || folder.isEmpty())
        return CaptureResult::SaveFailed;
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return CaptureResult::SaveFailed;
    const std::string folderPath = QFile::encodeName(QDir::cleanPath(folder)).toStdString();

    // Made before a number is taken, so a frame that cannot become a picture leaves nothing.
    CPicture picture;
    if (!CreateFromHBITMAP(picture, frame))
        return CaptureResult::SaveFailed;
    picture.SetJpegQuality(kCaptureQuality);

    // The number and the hidden temporary under the lock, the encoding outside it. The
    // stream's buffer outlives the writer, which closes the stream.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kWriteBuffer]);
    CAtomicWriter writer;
    int number;
    bool opened = false;
    {
        const std::lock_guard lock(g_mutex);
        number = TakeNumberLocked(folderPath);
        if (number > 0) {
            opened = OwnChangeLocked(folderPath, [&] {
                return writer.Open(PathOf(folderPath, number), AtomicMode::NeverReplace);
            });
        }
    }
    if (number == 0)
        return CaptureResult::NumbersUsedUp;

    CaptureResult result = CaptureResult::SaveFailed;
    int placed = number;
    if (opened) {
        // Large writes: a still of a few hundred kilobytes in a few system calls.
        if (buffer)
            std::setvbuf(writer.Stream(), buffer.get(), _IOFBF, kWriteBuffer);
        bool encoded;
        {
            CFileStream stream(writer.Stream());
            encoded = picture.Encode(&stream, PICTURE_TYPE_JPG);
        }
        if (encoded) {
            const std::lock_guard lock(g_mutex);
            result = PlaceLocked(writer, folderPath, number, &placed);
        }
    }
    if (result != CaptureResult::Saved) {
        // The number handed out is free again: the next capture lists the folder.
        const std::lock_guard lock(g_mutex);
        writer.Abandon();
        ForgetLocked(folderPath);
        return result;
    }
    if (savedPath != nullptr)
        *savedPath = QDir(folder).filePath(CaptureFileName(placed));
    return CaptureResult::Saved;
}

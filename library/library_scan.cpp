#include "library/library_scan.h"

#include "platform/file_name.h"


#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

bool EndsWithNoCase(const QString& name, QLatin1String suffix)
{
    return name.size() >= suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}

// True when the three bytes at tail are the three upper-case ASCII letters of suffix in any
// case (independent of the process locale).
bool EndsWithAscii(const char* tail, const char* suffix)
{
    for (int i = 0; i < 3; ++i) {
        const char c = tail[i];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != suffix[i])
            return false;
    }
    return true;
}

// True when the entry is a regular file, symbolic links followed.
bool IsRegularFile(int folderFd, const dirent* entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsPictureName(const QString& name)
{
    return EndsWithNoCase(name, QLatin1String("JPG"));
}

bool IsClipName(const QString& name)
{
    return EndsWithNoCase(name, QLatin1String("AVI"));
}

LibraryListing ScanLibrary(const QString& folder)
{
    LibraryListing listing;
    if (folder.isEmpty())
        return listing;
    const int fd = ::open(FileNameBytes(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return listing;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return listing;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* bytes = entry->d_name;
        const size_t length = std::strlen(bytes);
        // Cheap test on the bytes first: both suffixes are ASCII, so a name that does not end
        // in three letters of either is neither picture nor clip.
        if (length < 3)
            continue;
        const char* tail = bytes + length - 3;
        const bool jpg = EndsWithAscii(tail, "JPG");
        const bool avi = !jpg && EndsWithAscii(tail, "AVI");
        if (!jpg && !avi)
            continue;
        if (!IsRegularFile(fd, entry))
            continue;
        QString name = FileNameText(QByteArray(bytes, static_cast<qsizetype>(length)));
        (jpg ? listing.pictureNames : listing.clipNames).append(std::move(name));
    }
    ::closedir(dir);
    return listing;
}

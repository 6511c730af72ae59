/*
 * Writes the encoded picture to a unique temporary file beside the target, forces it to disk, then
 * renames it over the target. The target name therefore holds either the old file or the complete
 * new one, and each failure records a message and deletes the temporary file.
 */
#include "image/atomic_save.h"

#include "image/file_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

bool SavePictureAtomically(CPicture& picture, const std::string& path, uint32_t type,
                           std::string& error)
{
    std::string temp = path + ".tmp-XXXXXX";
    // mkstemp replaces the six X's in place, so temp then holds the real name used by unlink and
    // rename.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = std::string("cannot open the temporary file: ") + std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok;
    {
        CFileStream stream(file);
        ok = picture.Encode(&stream, type);
    }
    if (!ok)
        error = picture.GetLastError();
    if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    // fclose runs even after a failure to release the file; its error counts only when nothing
    // failed before, so the first message is kept.
    if (std::fclose(file) != 0 && ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename the temporary file to " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

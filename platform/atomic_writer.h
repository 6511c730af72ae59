// Replacing a file so that it is always either whole and old or whole and new (plain C++ and
// POSIX, no Qt: the picture library writes through it too).
//
// The bytes go to a temporary file in the target's own folder (named by TemporaryNameFor, so a
// save killed halfway leaves a file that is recognisably ours); only when every write, the
// flush and the close have succeeded is it renamed over the target. On any failure the
// temporary is removed, the target keeps its old contents and Error() holds the system's
// reason (an errno value).
//
// The target, when it exists, must be a regular file the user may write (access(W_OK)): the
// rename alone would replace a write-protected file. The new file keeps the old one's mode,
// and its group and owner where the system allows. A symbolic link is written through: the file
// it names (following every link) is replaced, and the link stays a link.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/types.h>

class CAtomicWriter {
public:
    CAtomicWriter() = default;
    // Abandons a replacement that was not committed.
    ~CAtomicWriter();
    CAtomicWriter(const CAtomicWriter&) = delete;
    CAtomicWriter& operator=(const CAtomicWriter&) = delete;

    // Checks the target and creates the temporary file. False with Error() set when the target
    // may not be replaced or the temporary cannot be made.
    bool Open(const std::string& path);
    // The temporary file's stream, for writers that stream (nullptr unless open). Whatever
    // fails on it is caught by Commit.
    FILE* Stream() const { return m_stream; }
    // Writes all of the bytes; false on a short or failed write.
    bool Write(const void* data, size_t size);
    // Flushes and closes the temporary, checking each step, with sync also forces it to the
    // disk, and renames it over the target. False with Error() set when any step failed; the
    // target is then untouched and the temporary gone.
    bool Commit(bool sync);
    // Removes the temporary; the target stays as it was.
    void Abandon();

    // errno of the first failure, 0 when there was none.
    int Error() const { return m_error; }
    // The file replaced: the path given, or the file its symbolic links lead to.
    const std::string& TargetPath() const { return m_target; }
    const std::string& TemporaryPath() const { return m_temporary; }

private:
    bool Fail(int error);

    std::string m_target;
    std::string m_temporary;
    FILE* m_stream = nullptr;
    int m_error = 0;
};

// Replaces the file at path by size bytes at data, synced to the disk (see CAtomicWriter).
// Returns 0 on success, otherwise the errno of the failure; the old file is then whole.
int WriteFileAtomically(const std::string& path, const void* data, size_t size);

// The file a path names once every symbolic link on its last component is followed (the path
// itself when it is no link). Relative links count from the link's folder. Empty with errno
// set (ELOOP) when the links go round.
std::string ResolveLinkTarget(const std::string& path);

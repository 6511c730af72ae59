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
//
// A writer opened with AtomicMode::NeverReplace only adds files: the target is not looked at
// when opening (a file may appear there while the bytes are written), the temporary gets the
// mode of a new file (0666 less the umask), and Commit moves it into place by a rename that
// refuses a name in use (renameat2 RENAME_NOREPLACE, or a new hard link and an unlink where the
// file system refuses the flag). A name in use, a dangling link included, is kept untouched: Commit
// then fails with EEXIST and keeps the whole temporary, which CommitAs can place under another
// name; any other failure removes it.
#pragma once

#include "platform/temporary_name.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

enum class AtomicMode {
    Replace,       // over the target, whatever it holds now
    NeverReplace,  // only under a name that nothing holds
};

// The temporary's name (without folder) for a target's file name, the owner's process id and
// the attempt (0, 1, ... while a name is taken). TemporaryNameFor unless a caller has its own.
using TemporaryNamer = std::string (*)(std::string_view name, pid_t pid, unsigned attempt);

class CAtomicWriter {
public:
    CAtomicWriter() = default;
    // Abandons a replacement that was not committed.
    ~CAtomicWriter();
    CAtomicWriter(const CAtomicWriter&) = delete;
    CAtomicWriter& operator=(const CAtomicWriter&) = delete;

    // Checks the target (in Replace mode) and creates the temporary file. False with Error() set
    // when the target may not be replaced or the temporary cannot be made.
    bool Open(const std::string& path, AtomicMode mode = AtomicMode::Replace,
              TemporaryNamer namer = TemporaryNameFor);
    // The temporary file's stream, for writers that stream (nullptr unless open). Whatever
    // fails on it is caught by Commit.
    FILE* Stream() const { return m_stream; }
    // The temporary file's descriptor, for writers that copy in the kernel (-1 unless open);
    // bytes written through it must not be mixed with unflushed ones of Stream().
    int Descriptor() const { return m_stream != nullptr ? ::fileno(m_stream) : -1; }
    // Writes all of the bytes; false on a short or failed write.
    bool Write(const void* data, size_t size);
    // Flushes and closes the temporary, checking each step, with sync also forces it to the
    // disk, and renames it over the target. False with Error() set when any step failed; the
    // target is then untouched and the temporary gone (in NeverReplace mode a target that
    // exists leaves the whole temporary instead, with Error() EEXIST).
    bool Commit(bool sync);
    // NeverReplace mode, after Commit found its target in use: moves the whole temporary to
    // path instead, by the same rule (EEXIST again keeps it for another try).
    bool CommitAs(const std::string& path);
    // Removes the temporary; the target stays as it was.
    void Abandon();

    // errno of the first failure, 0 when there was none.
    int Error() const { return m_error; }
    // The file replaced: the path given, or the file its symbolic links lead to.
    const std::string& TargetPath() const { return m_target; }
    const std::string& TemporaryPath() const { return m_temporary; }

private:
    bool Fail(int error);
    // Renames the closed temporary to m_target by the mode's rule.
    bool Place(bool sync);

    AtomicMode m_mode = AtomicMode::Replace;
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

/*
 * Builds an ext2 image from a folder's current content with mke2fs and loop-mounts that image over
 * the same folder, so the folder's paths then resolve on a real volume of just the right size. It
 * first walks the folder to size the image, then runs the two commands in order; any failure stops
 * early with the tool's standard error in why.
 */
#include "tests/support/loop_volume.h"

#include "tests/support/process.h"

namespace fs = std::filesystem;

bool MountFolderAsVolume(const fs::path& folder, const fs::path& image, std::string& why,
                         bool readOnly)
{
    uintmax_t bytes = 0;
    uintmax_t entries = 0;
    std::error_code error;
    // The walk ends at the first iteration error, leaving only what was counted so far to size the
    // image.
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        ++entries;
        if (it->is_regular_file(error) && !it->is_symlink(error))
            bytes += it->file_size(error);
    }
    // Room for the files, their blocks and inodes, and the file system's own structures.
    const uintmax_t kib = bytes / 1024 * 5 / 4 + entries * 8 + 4096;
    // Worked sizes: 10485760 bytes in 100 entries give 10485760 / 1024 * 5 / 4 + 800 + 4096 =
    // 17696 KiB, and -N asks for 164 inodes, one per entry plus 64 spare; -d copies the folder
    // into the image before it is mounted over that folder.
    const CommandResult made = RunCommand(
        "mke2fs -q -F -t ext2 -N " + std::to_string(entries + 64) + " -d "
        + ShellQuote(folder.string()) + " " + ShellQuote(image.string()) + " "
        + std::to_string(kib) + "k");
    if (made.status != 0) {
        why = "mke2fs failed: " + made.err;
        return false;
    }
    const CommandResult mounted =
        RunCommand(std::string("mount -o loop") + (readOnly ? ",ro " : " ")
                   + ShellQuote(image.string()) + " " + ShellQuote(folder.string()));
    if (mounted.status != 0) {
        why = "mounting a loop device failed: " + mounted.err;
        return false;
    }
    return true;
}

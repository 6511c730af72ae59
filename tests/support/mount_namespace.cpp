/*
 * Thin wrappers over unshare, mount and umount2 that report failures as text for a test skip.
 * EnterPrivateMountNamespace must come before any mount made here, so those mounts stay in the
 * test's namespace.
 */
#include "tests/support/mount_namespace.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

bool EnterPrivateMountNamespace(std::string& why)
{
    if (::geteuid() != 0) {
        why = "not running as root";
        return false;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        why = std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
        return false;
    }
    // After unshare the copied mounts may still share propagation with the parent; making the
    // whole tree private recursively keeps new mounts from reaching the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("making / private failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool MountTmpfs(const std::string& folder, int sizeKiB, std::string& why)
{
    const std::string options = "size=" + std::to_string(sizeKiB) + "k,mode=0755";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why = "mounting a tmpfs at " + folder + " failed: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool Unmount(const std::string& folder)
{
    // MNT_DETACH detaches the mount at once even while files on it are open, so a busy mount does
    // not make this fail.
    return ::umount2(folder.c_str(), MNT_DETACH) == 0;
}

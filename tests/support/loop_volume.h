// Real volumes for the import tests: an ext2 file system image made from a folder's content and
// loop-mounted on that folder, in the test process's own mount namespace (see mount_namespace.h),
// so the mount goes with the process however it ends.
#pragma once

#include <filesystem>
#include <string>

// Makes an ext2 image at image holding folder's content (files, folders, links, modes and times)
// and mounts it on folder, read-only when asked. False with the reason in why.
bool MountFolderAsVolume(const std::filesystem::path& folder, const std::filesystem::path& image,
                         std::string& why, bool readOnly = false);

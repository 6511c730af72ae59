// Mounting in tests without the rest of the machine seeing it.
#pragma once

#include <string>

// Moves the calling process into a mount namespace of its own whose mounts do not propagate
// back, so the test's mounts vanish with the process even when it crashes. Call it first in
// main, before any thread is started. False with the reason in why when it is not allowed
// (not root, or no CAP_SYS_ADMIN in a container).
bool EnterPrivateMountNamespace(std::string& why);

// Mounts a memory file system of sizeKiB at folder (which must exist). False with the reason.
bool MountTmpfs(const std::string& folder, int sizeKiB, std::string& why);

// Unmounts folder; true when it is no longer a mount point of this namespace.
bool Unmount(const std::string& folder);

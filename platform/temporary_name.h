// Names of the temporary files the program writes before renaming them into place, and the
// clean-up of those left behind by a write that never finished (a crash, a kill, a power cut).
//
// A temporary for "<folder>/<name>" is "<folder>/.<name>.lensora-<pid>-<n>.tmp": hidden, in the
// same folder (so the rename stays on one file system), owned by process <pid>. When that would
// pass the 255-byte limit of a file name, <name> is shortened (never inside a UTF-8 sequence).
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Longest file name, bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// The temporary name (without folder) for the file name `name`, owner pid and attempt n.
std::string TemporaryNameFor(std::string_view name, pid_t pid, unsigned attempt);

// The owner's process id when `name` is one of our temporary names, otherwise -1.
pid_t TemporaryNameOwner(std::string_view name);

// Removes from `folder` our temporaries that no running process owns or that are older than
// maxAgeSeconds (a process id can be reused), when they are regular files of this user. Never
// follows links, never looks into subfolders. Returns how many it removed.
int RemoveStaleTemporaries(const std::string& folder, long maxAgeSeconds = 3600);

// The same sweep for another naming of hidden files: `owner` gives the owning process id of a
// name, or -1 for a name that is not one of them.
int RemoveStaleFiles(const std::string& folder, pid_t (*owner)(std::string_view),
                     long maxAgeSeconds);

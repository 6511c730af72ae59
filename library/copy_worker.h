// The copy of a camera card's folder into the library: the import's worker thread procedure.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

// Told the number of files handled so far (copied or skipped) and the number of files found.
using CopyProgress = std::function<void(int done, int total)>;

// Pause after each file, which keeps the card and the disk usable for others.
inline constexpr std::chrono::milliseconds kPauseAfterFile{20};

// Copies every plain file directly inside cardFolder into libraryFolder, one after the other in
// the order the folder lists them, overwriting files of the same name. Sub-folders, special
// files and symbolic links are skipped. Each file is written to a temporary file named
// ".lensora-import-..." in libraryFolder and renamed over its destination only when it is
// whole, so a pulled card or a full disk leaves no half file under a real name and keeps a
// file of the same name that was there. A file that cannot be copied is skipped silently.
// The library folder is made again (with its parents) when it is missing before a file.
// Waits pause after each file (on average: a pause that overran shortens the next one);
// stops after the current file once stop is set. progress is called on this thread with
// (0, total) after listing the folder and after each file. Returns 0, or -1 when a folder is
// empty text.
int CopyWorker(const QString& cardFolder, const QString& libraryFolder,
               const std::atomic<bool>& stop, const CopyProgress& progress = {},
               std::chrono::milliseconds pause = kPauseAfterFile);


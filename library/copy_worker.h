// The copy of a camera card's folder into the library: the import's worker thread procedure.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

// Told the number of files handled so far (copied or skipped) and the number of files found.
using CopyProgress = std::function<void(int done, int total)>;

// Pause after each file, which keeps the card and the disk usable for others.
inline constexpr std::chrono::milliseconds kPauseAfterFile{20};

// What one run of the worker did.
struct CopyReport {
    enum class Failure {
        None,
        System,        // error holds the system's error number
        FileChanged,   // a card file changed its size while it was copied, twice in a row
        FolderOutside, // DCIM or DCIM/100DSCIM is a symbolic link or lies on another device
    };

    int found = 0;    // plain files in the camera folder
    int copied = 0;   // arrived under their own name
    int renamed = 0;  // arrived under a new name, beside a different library file of their name
    int skipped = 0;  // the library holds a file of their name with the same bytes already
    // The first file that did not arrive, and why; fileName is empty when the camera folder
    // itself could not be read.
    Failure failure = Failure::None;
    int error = 0;
    QByteArray fileName;
    bool stopped = false;  // told to stop before the last file

    int Arrived() const { return copied + renamed; }
};
Q_DECLARE_METATYPE(CopyReport)

// Copies every plain file directly inside cardFolder into libraryFolder, one after the other in
// the order the folder lists them. Sub-folders, special files and symbolic links are skipped.
// A library file is never replaced: a card file with the bytes of the library file of its
// name is skipped as imported already; a different one is kept as "<k>-<name>" (k = 2, 3, ...;
// a name part before the last dot shorter than four characters is padded with "0" first), the
// first such name that is free or holds the same bytes, so its picture number stays the same.
// Each file is written through the atomic writer in its never-replace mode: to a temporary
// file named ".lensora-import-<pid>-<n>" in libraryFolder (mode 0666 less the umask), moved to
// its name only when whole, by a rename that refuses a name in use, so a pulled card or a full
// disk leaves no half file under a real name and no race replaces a file.
// Temporaries left by a killed import are removed first (RemoveImportLeftovers). The library
// folder is made again (with its parents) when it is missing before a file. Waits pause after
// each file (on average: a pause that overran shortens the next one); stops after the current
// file once stop is set, also during the pause. progress is called on this thread with (0, total) after listing the
// folder and after each file. An empty folder text copies nothing.
CopyReport CopyWorker(const QString& cardFolder, const QString& libraryFolder,
                      const std::atomic<bool>& stop, const CopyProgress& progress = {},
                      std::chrono::milliseconds pause = kPauseAfterFile);

// The name a card file is kept under when the library holds a different file of its name:
// "<k>-<name>", with the part before the last dot padded on the left with "0" to four
// characters when it is shorter (a name without a dot is not padded).
QByteArray ClashName(const QByteArray& name, int k);

// Removes from folder the import temporaries (".lensora-import-<pid>-<n>", regular files of
// this user) of processes that no longer run or that are older than an hour; this process's
// own are left alone. Returns how many it removed.
int RemoveImportLeftovers(const QString& folder);

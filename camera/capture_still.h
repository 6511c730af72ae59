// Saving the live frame as the next numbered still of a folder.
#pragma once

#include <QImage>
#include <QString>

enum class CaptureResult { Saved, NumbersUsedUp, SaveFailed };

// Makes the folder when missing and writes the frame as a JPEG of quality 90 under the next
// number of the folder (see capture_name.h), through the atomic writer in its never-replace
// mode: the bytes go to a hidden temporary and are moved to the name by a rename that refuses
// a name in use, taking the next number while a name is taken (another capture, or a file put
// there by another program or an import), so no file is ever replaced.
//
// The next number is kept per folder in memory: the folder is listed at its first capture and
// again only when its time of change differs from the one our own last capture left (a file
// added, removed or renamed by someone else), so a capture into a large folder costs little
// more than the encoding. Where the system gives a folder that was just looked at a finer time
// at its next change (Linux 6.13 and later on ext4, XFS, Btrfs and tmpfs) every later change
// shows; elsewhere a change in the clock tick of our own capture can go unseen, and then the
// exclusive rename still keeps every file and the next change seen brings a new listing.
//
// On Saved *savedPath (when given) holds the file's path. NumbersUsedUp when no number up to
// 9999 is free after the highest (nothing is written); SaveFailed for a null frame, a folder
// that cannot be made or a failed write, and then no file stays behind. Safe to call from
// several threads at once.
CaptureResult CaptureStill(const QImage& frame, const QString& folder, QString* savedPath);

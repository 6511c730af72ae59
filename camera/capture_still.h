// Saving the live frame as the next numbered still of a folder.
#pragma once

#include <QImage>
#include <QString>

enum class CaptureResult { Saved, NumbersUsedUp, SaveFailed };

// Makes the folder when missing, takes the next number by listing it (see capture_name.h),
// reserves that name exclusively (taking the next number while a name is taken, so two quick
// captures never overwrite each other or any file) and writes the frame as a JPEG of quality
// 90 through CPicture::Save (a temporary name renamed into place). On Saved *savedPath (when
// given) holds the file's path. NumbersUsedUp when the folder holds DSCI9999.JPG (nothing is
// written); SaveFailed for a null frame, a folder that cannot be made or a failed write, and
// then no half file and no empty reserved file stays behind.
CaptureResult CaptureStill(const QImage& frame, const QString& folder, QString* savedPath);

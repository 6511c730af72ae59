// Names of captured stills, numbered like the camera's own pictures: "DSCI" + four digits +
// ".JPG" (exact case), so the calibration stored for a picture number applies to them too.
#pragma once

#include <QString>
#include <QStringList>

// Highest number a capture can take.
inline constexpr int kLastCaptureNumber = 9999;

// The number of a name of the camera's form (0..9999), or -1 for any other name.
int CaptureNumberOf(const QString& fileName);

// The number after the highest "DSCI" + four digits + ".JPG" among the names (exact case, as
// the camera writes them); other names do not count. 1 when none; -1 when the highest is 9999.
int NextCaptureNumber(const QStringList& fileNames);

// "DSCI0013.JPG" for 13; empty for a number outside 0..9999.
QString CaptureFileName(int number);

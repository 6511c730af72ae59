// Calibration factors: the one in force, and the store of factors per picture number in
// "CalibrationIni.ini" (section and key are the picture number, the value the factor "%.1f").
#pragma once

#include <QString>

// The calibration factor in force (divisor of every length); 0 when there is none.
extern double g_calibrationFactor;
// The distance last entered in the calibration dialog, in the unit of the settings.
extern double g_enteredDistance;

// The number of a picture file, as the camera numbers its pictures: of the file name's part
// before its last ".", the last four characters without leading "0"s, read as a decimal number
// (fraction dropped). "DSCI0023.JPG" gives 23, "PICT0000.JPG" and "photo.JPG" give 0.
int PictureNumberFromPath(const QString& path);

// Result of looking up the calibration that applies to a picture.
struct CalibrationLookup {
    QString value;    // the stored factor text; empty when none was found
    QString calibKey; // the key for the next calibration; empty: keep the current one
};

// The factor stored for pictureNumber or, failing that, for the nearest lower stored number
// (down to 1), and the calibration key to use afterwards: the number found, or pictureNumber
// when nothing was found; no key when pictureNumber is 0 or less. A store that cannot be read
// finds nothing.
CalibrationLookup LookUpStoredCalibration(const QString& storePath, int pictureNumber);

// The value stored under section key and key key, empty when there is none.
QString StoredCalibrationOf(const QString& storePath, const QString& key);

// How many picture numbers hold a factor in the store: the sections whose own key has a
// value. 0 when the store is missing or cannot be read.
int StoredCalibrationCount(const QString& storePath);

// "%.1f" of factor in the C locale: the form of the store and of edit 1006.
QString FormatCalibrationFactor(double factor);

// Stores factor under section calibKey and key calibKey: replaces the key line, inserts it
// before the next header or appends it, and rewrites the file atomically. A missing store is
// created; a symbolic link whose file is missing is not. Returns false when the store cannot be
// read or written (missing folder, read-only, a folder in its place, a link to nothing, larger
// than CIniText::kMaxFileSize); the file is then unchanged and reason, when given, receives the
// system's reason ("Permission denied", "Is a directory", "File too large", ...).
bool StoreCalibrationFactor(const QString& storePath, const QString& calibKey, double factor,
                            QString* reason = nullptr);

// Empties the store (atomically). A store that does not exist holds nothing and stays absent
// (true). False when it is a folder, is read-only or cannot be written; it is then left as it
// was.
bool ClearCalibrationStore(const QString& storePath);

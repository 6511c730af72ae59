/*
 * Parses, picks and formats the four-digit numbers of capture names. NextCaptureNumber relies on
 * CaptureNumberOf to ignore every other name, and CaptureFileName writes the same form that
 * parsing accepts.
 */
#include "camera/capture_name.h"

#include <cstdio>

int CaptureNumberOf(const QString& fileName)
{
    // "DSCI" + 4 digits + ".JPG": 12 characters.
    if (fileName.size() != 12 || !fileName.startsWith(QLatin1String("DSCI"))
        || !fileName.endsWith(QLatin1String(".JPG")))
        return -1;
    int number = 0;
    // Only the four characters after "DSCI" are read, and each must be an ASCII digit, so
    // "DSCI12a4.JPG" gives -1.
    for (int i = 4; i < 8; ++i) {
        const char16_t c = fileName.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + int(c - u'0');
    }
    return number;
}

int NextCaptureNumber(const QStringList& fileNames)
{
    int highest = 0;
    for (const QString& name : fileNames) {
        const int number = CaptureNumberOf(name);
        if (number > highest)
            highest = number;
    }
    // Names up to "DSCI0012.JPG" give 13, while "DSCI9999.JPG" gives -1 even when lower numbers
    // are free.
    return highest >= kLastCaptureNumber ? -1 : highest + 1;
}

QString CaptureFileName(int number)
{
    if (number < 0 || number > kLastCaptureNumber)
        return {};
    char text[24];
    std::snprintf(text, sizeof text, "DSCI%04d.JPG", number);
    return QString::fromLatin1(text);
}

#include "camera/capture_still.h"

#include "camera/capture_name.h"
#include "image/picture.h"
#include "image/picture_qt.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr float kCaptureQuality = 90.0f;

// Creates the name exclusively: 1 made (empty), 0 taken already, -1 any other failure.
int Reserve(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return 1;
    }
    return errno == EEXIST ? 0 : -1;
}

} // namespace

CaptureResult CaptureStill(const QImage& frame, const QString& folder, QString* savedPath)
{
    if (frame.isNull() || folder.isEmpty())
        return CaptureResult::SaveFailed;
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return CaptureResult::SaveFailed;

    // Made before a name is reserved, so a frame that cannot become a picture leaves nothing.
    CPicture picture;
    if (!CreateFromHBITMAP(picture, frame))
        return CaptureResult::SaveFailed;
    picture.SetJpegQuality(kCaptureQuality);

    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    int number = NextCaptureNumber(dir.entryList(everything));
    QString path;
    for (;;) {
        if (number < 0 || number > kLastCaptureNumber)
            return CaptureResult::NumbersUsedUp;
        path = dir.filePath(CaptureFileName(number));
        const int reserved = Reserve(path);
        if (reserved > 0)
            break;
        if (reserved < 0)
            return CaptureResult::SaveFailed;
        // Taken since the listing (another capture): the next one.
        ++number;
    }

    // Save writes a temporary file and renames it over the empty reservation.
    if (!picture.Save(QFile::encodeName(path).constData(), PICTURE_TYPE_JPG)) {
        QFile::remove(path);
        return CaptureResult::SaveFailed;
    }
    if (savedPath != nullptr)
        *savedPath = path;
    return CaptureResult::Saved;
}

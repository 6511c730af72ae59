#include "platform/named_mutex.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries when the file taken was removed by its previous holder in the meantime.
constexpr int kAttempts = 10;

// True when fd still is the file named path (not one removed and made anew meanwhile).
bool StillNamed(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void WriteOwner(int fd)
{
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0);
}

} // namespace

CNamedMutex::CNamedMutex(const QString& name, const QString& folder)
{
    const QString dir = folder.isEmpty() ? RuntimeDir() : folder;
    if (dir.isEmpty())
        return;
    m_path = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(path.constData(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            // Not this user's file: never locked, since whoever owns it could hold it for ever.
            // It goes when the folder allows (this user's own folder does), else the program
            // runs unguarded.
            const bool removed = S_ISREG(info.st_mode) && StillNamed(fd, path) &&
                                 ::unlink(path.constData()) == 0;
            ::close(fd);
            if (removed)
                continue;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_alreadyExists = errno == EWOULDBLOCK;
            ::close(fd);
            return;
        }
        if (StillNamed(fd, path)) {
            m_fd = fd;
            WriteOwner(fd);
            return;
        }
        ::close(fd);
    }
}

CNamedMutex::~CNamedMutex()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no later start locks a file on its way out.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

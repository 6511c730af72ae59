#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#ifndef LENSORA_DATA_DIR
#define LENSORA_DATA_DIR "/usr/local/share/lensora"
#endif

namespace {

QString ExecutableDir()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

QString MadeFolder(const QString& path)
{
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

} // namespace

QString ProgramDataDir()
{
    const QString exeDir = ExecutableDir();
    if (!exeDir.isEmpty() && QFileInfo::exists(exeDir + QStringLiteral("/English1252.ini")))
        return exeDir;
    // An installed program finds its files beside its bin folder wherever the prefix is, as in
    // a package unpacked under another root.
    const QString besideBin = QDir::cleanPath(exeDir + QStringLiteral("/../share/lensora"));
    if (!exeDir.isEmpty() && QFileInfo::exists(besideBin + QStringLiteral("/English1252.ini")))
        return besideBin;
    return QStringLiteral(LENSORA_DATA_DIR);
}

QString UserConfigDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base-directory rules ignore relative values.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return MadeFolder(QDir::cleanPath(base + QStringLiteral("/lensora")));
}

QString DocumentsDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Documents");
    return MadeFolder(dir);
}

bool IsPrivateFolder(const QString& path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    struct stat info {};
    // lstat: a link is never taken, wherever it leads.
    return ::lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

QString RuntimeDir()
{
    // Room for "/<name>" of a lock or socket in a socket path.
    constexpr qsizetype kMaxFolderBytes = kMaxSocketPathBytes - 1 - kMaxRuntimeNameBytes;
    const auto fits = [](const QString& folder) {
        return QFile::encodeName(folder).size() <= kMaxFolderBytes;
    };
    const QString session = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && fits(session) && IsPrivateFolder(session))
        return session;
    // No usable session folder: one of this user's own, made private and checked. A name in a
    // shared folder may have been taken by someone else first; the next place is tried then.
    const QString own = QStringLiteral("lensora-%1").arg(::geteuid());
    const QString home = QDir::homePath() + QStringLiteral("/.cache");
    for (const QString& base : {QDir::tempPath(), home}) {
        const QString folder = QDir::cleanPath(base + QLatin1Char('/') + own);
        if (!fits(folder))
            continue;
        if (base == home)
            QDir().mkpath(home);
        (void)::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (IsPrivateFolder(folder))
            return folder;
    }
    return {};
}

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

QString RuntimeDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

#include "settings/registry_file.h"

#include "platform/atomic_file.h"
#include "platform/atomic_writer.h"
#include "platform/move_aside.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {

std::optional<CRegistryStore> ReadStore(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxRegistryFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxRegistryFileBytes)
        return std::nullopt;
    return CRegistryStore::FromText(bytes);
}

// True when nothing is at path, or path is a symbolic link (or a chain of them) ending at a
// name where nothing is: not a link loop, nor a link through something that is not a folder.
bool IsMissingFile(const QString& path)
{
    const std::string target = ResolveLinkTarget(QFile::encodeName(path).toStdString());
    struct stat info {};
    return !target.empty() && ::lstat(target.c_str(), &info) != 0 && errno == ENOENT;
}

} // namespace

LoadedRegistry LoadRegistryFile(const QString& path)
{
    LoadedRegistry loaded;
    if (path.isEmpty()) {
        loaded.writable = false;
        return loaded;
    }
    // Missing, or a symbolic link to a file that is missing: an empty store, written through the
    // link like any other link.
    if (IsMissingFile(path))
        return loaded;
    if (std::optional<CRegistryStore> store = ReadStore(path)) {
        loaded.store = std::move(*store);
        return loaded;
    }
    loaded.writable = !MoveFileAside(path).isEmpty();
    return loaded;
}

bool SaveRegistryFile(const QString& path, const LoadedRegistry& loaded)
{
    return loaded.writable && WriteFileAtomically(path, loaded.store.ToText());
}

#include "settings/registry_file.h"

#include "platform/atomic_file.h"
#include "platform/move_aside.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace

LoadedRegistry LoadRegistryFile(const QString& path)
{
    LoadedRegistry loaded;
    if (path.isEmpty()) {
        loaded.writable = false;
        return loaded;
    }
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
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

/*
 * Lists the system's mounts through GIO and passes the monitor's "mounts-changed" signal on to the
 * handler set by Watch. The constructor connects the signal once, with this object as user data.
 * The destructor disconnects before it drops the monitor reference, so no signal reaches a
 * destroyed source. Mounts reads a fresh table on each call.
 */
#include "library/gio_mount_source.h"

#include <gio/gunixmounts.h>

#include <QFile>

namespace {

QString FromFileName(const char* text)
{
    // A null path from GIO becomes a null QString; other bytes are decoded with Qt's file name
    // encoding.
    return text == nullptr ? QString() : QFile::decodeName(text);
}

}  // namespace

CGioMountSource::CGioMountSource()
{
    GUnixMountMonitor* monitor = g_unix_mount_monitor_get();
    m_monitor = monitor;
    m_handler = g_signal_connect(monitor, "mounts-changed",
                                 G_CALLBACK(&CGioMountSource::OnMountsChanged), this);
}

CGioMountSource::~CGioMountSource()
{
    if (m_monitor == nullptr)
        return;
    g_signal_handler_disconnect(m_monitor, m_handler);
    g_object_unref(m_monitor);
}

std::vector<MountEntry> CGioMountSource::Mounts()
{
    std::vector<MountEntry> mounts;
    GList* list = g_unix_mounts_get(nullptr);
    for (GList* item = list; item != nullptr; item = item->next) {
        auto* entry = static_cast<GUnixMountEntry*>(item->data);
        mounts.push_back({FromFileName(g_unix_mount_get_device_path(entry)),
                          FromFileName(g_unix_mount_get_mount_path(entry)),
                          QString::fromUtf8(g_unix_mount_get_fs_type(entry)),
                          g_unix_mount_is_readonly(entry) != FALSE});
    }
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(&g_unix_mount_free));
    return mounts;
}

void CGioMountSource::Watch(std::function<void()> onChange)
{
    m_onChange = std::move(onChange);
}

void CGioMountSource::OnMountsChanged(void* /*monitor*/, void* self)
{
    auto* source = static_cast<CGioMountSource*>(self);
    if (source->m_onChange)
        source->m_onChange();
}

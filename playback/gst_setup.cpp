/*
 * Starts GStreamer once and turns local paths into file URIs, freeing each GError and string that
 * GStreamer hands back.
 */
#include "playback/gst_setup.h"

#include "platform/file_name.h"

#include <QFileInfo>

#include <mutex>

bool EnsureGStreamer()
{
    static std::once_flag once;
    static bool started = false;
    // call_once makes concurrent first callers wait for a single initialisation; a failed start is
    // kept and never retried.
    std::call_once(once, [] {
        GError* error = nullptr;
        started = gst_init_check(nullptr, nullptr, &error);
        if (error != nullptr)
            g_error_free(error);
    });
    return started;
}

QByteArray FileUri(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QByteArray name = FileNameBytes(QFileInfo(path).absoluteFilePath());
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(name.constData(), &error);
    if (error != nullptr)
        g_error_free(error);
    if (uri == nullptr)
        return {};
    QByteArray result(uri);
    g_free(uri);
    return result;
}

// GStreamer start-up and the sinks the player and the first-frame reader share. Internal to
// the GStreamer code (playback/, camera/); no other folder includes it.
#pragma once

#include <gst/gst.h>

#include <QByteArray>
#include <QString>

// Initialises GStreamer once per process; false when it cannot start.
bool EnsureGStreamer();

// The end of a bus sync handler that drops the message: the handler owns a message it drops,
// and one kept would keep its source element, and so the whole pipeline, alive.
inline GstBusSyncReply DropMessage(GstMessage* message)
{
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// The file URI of a local path; empty when the path cannot be expressed as one.
QByteArray FileUri(const QString& path);

// The desktop's audio output: the highest-ranked audio sink that can open its device, or a
// synchronised fake sink when none can (a machine without sound still plays the picture).
GstElement* MakeAudioSink();

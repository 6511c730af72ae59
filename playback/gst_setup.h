// Internal to playback/: GStreamer start-up and the sinks the player and the first-frame
// reader share. Not included by code outside this folder.
#pragma once

#include <gst/gst.h>

#include <QByteArray>
#include <QString>

// Initialises GStreamer once per process; false when it cannot start.
bool EnsureGStreamer();

// The file URI of a local path; empty when the path cannot be expressed as one.
QByteArray FileUri(const QString& path);

// The desktop's audio output: the highest-ranked audio sink that can open its device, or a
// synchronised fake sink when none can (a machine without sound still plays the picture).
GstElement* MakeAudioSink();

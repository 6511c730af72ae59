// Capture modes read from a device's capabilities, and the capabilities that ask for a mode.
// Internal to camera/ (GStreamer types).
#pragma once

#include "camera/camera_device.h"

#include <gst/gst.h>

#include <vector>

// The modes of caps the program can convert to BGR: video/x-raw in system memory with a format
// GStreamer's video library knows, and image/jpeg; each with a width, a height and a frame
// rate. A range of sizes gives its largest size; a list of rates gives one mode each, a range
// of rates its highest rate. Duplicates are dropped; the result is sorted by pixel count, then
// rate, both descending. Null or empty caps give none.
std::vector<CameraMode> ModesOfCaps(const GstCaps* caps);

// "video/x-raw" (raw true) or "image/jpeg" caps of exactly the mode's size and rate (any rate
// when the mode does not know it). The caller unrefs them.
GstCaps* CapsOfMode(const CameraMode& mode, bool raw);

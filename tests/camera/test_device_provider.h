// A GStreamer device provider of the class "Video/Source" whose devices the test plugs in and
// unplugs: the path the system's cameras take through the device monitor, with videotestsrc
// behind each device.
#pragma once

#include <gst/gst.h>

// Registers the provider once (rank primary) and returns it, started or not; nullptr when
// GStreamer does not start.
GstDeviceProvider* TestDeviceProvider();

// A new device named name with the node path, offering YUY2 at 320 x 240 and JPEG at
// 640 x 480, both at 30 frames per second. Floating.
GstDevice* MakeTestDevice(const char* name, const char* path);

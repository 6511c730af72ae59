// A video source element that fails to start exactly as a capture device in use by another
// program does: a resource-busy error on the bus and a failed state change. Internal to the
// test cameras (the busy devices of CTestPatternSource).
#pragma once

#include <gst/gst.h>

// A new floating element; nullptr when GStreamer is not running.
GstElement* MakeBusyVideoSource(const char* deviceName);

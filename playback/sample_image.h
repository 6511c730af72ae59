// A decoded GStreamer video sample seen as a QImage, shared by the clip player and the live
// camera. Internal to the GStreamer code (playback/, camera/).
#pragma once

#include <gst/gst.h>

#include <QImage>

// A QImage over the sample's pixels (no copy) that keeps the buffer mapped until the image and
// its copies are gone: BGRx as QImage::Format_RGB32, BGR as Format_BGR888, RGB as
// Format_RGB888. Null for any other format or a sample without caps or buffer.
QImage ImageOfSample(GstSample* sample);

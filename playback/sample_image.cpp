/*
 * Wraps a mapped GStreamer video frame in a QImage without copying: the mapping lives in a heap
 * MappedFrame, and the QImage's cleanup function UnmapFrame unmaps and deletes it once no image
 * shares the pixels.
 */
#include "playback/sample_image.h"

#include <gst/video/video.h>

namespace {

struct MappedFrame {
    GstVideoFrame frame;
};

void UnmapFrame(void* data)
{
    auto* mapped = static_cast<MappedFrame*>(data);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

QImage::Format ImageFormat(GstVideoFormat format)
{
    switch (format) {
    // Only formats with a single packed plane are listed, because the QImage is built from plane 0
    // alone.
    case GST_VIDEO_FORMAT_BGRx: return QImage::Format_RGB32;
    case GST_VIDEO_FORMAT_BGR: return QImage::Format_BGR888;
    case GST_VIDEO_FORMAT_RGB: return QImage::Format_RGB888;
    default: return QImage::Format_Invalid;
    }
}

} // namespace

QImage ImageOfSample(GstSample* sample)
{
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps))
        return {};
    const QImage::Format format = ImageFormat(GST_VIDEO_INFO_FORMAT(&info));
    if (format == QImage::Format_Invalid)
        return {};
    auto* mapped = new MappedFrame;
    if (!gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ)) {
        // A failed map leaves nothing to unmap, so the holder is deleted here and no image is
        // made.
        delete mapped;
        return {};
    }
    const GstVideoFrame& frame = mapped->frame;
    return QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                  GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                  GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), format, UnmapFrame, mapped);
}

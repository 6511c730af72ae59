// What the clip player draws its video into: a window of the user interface (the video frame
// control). The player calls these on the user-interface thread only.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class CVideoTarget {
public:
    virtual ~CVideoTarget() = default;

    // The size of the area the video may fill, in pixels.
    virtual QSize VideoClientSize() const = 0;
    // Where the video is drawn inside the target (it keeps this size until the next call) and
    // whether it is shown at all.
    virtual void PlaceVideo(const QRect& area, bool visible) = 0;
    // A new decoded frame (32 bits per pixel, Format_RGB32); a null image clears the picture.
    virtual void ShowVideoFrame(const QImage& frame) = 0;
};

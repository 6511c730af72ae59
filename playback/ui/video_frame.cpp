/*
 * Paints decoded video frames into a black frame widget with a plain box border. The player places
 * the video with PlaceVideo and hands over frames with ShowVideoFrame, which stores each frame.
 * paintEvent then scales the last stored frame into the placed area and fills everything else
 * black. If the video is hidden or the frame is null, the whole widget is painted black and only
 * then gets its border.
 */
#include "playback/ui/video_frame.h"

#include <QPaintEvent>
#include <QPainter>

CVideoFrame::CVideoFrame(QWidget* parent) : QFrame(parent)
{
    // Qt skips erasing the background, which is fine because both paint paths cover every dirty
    // pixel, with black or with the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
}

QSize CVideoFrame::VideoClientSize() const
{
    return size();
}

void CVideoFrame::PlaceVideo(const QRect& area, bool visible)
{
    m_area = area;
    m_visible = visible;
    update();
}

void CVideoFrame::ShowVideoFrame(const QImage& frame)
{
    m_frame = frame;
    // While visible, only the video area needs repainting; the black surround does not change.
    if (m_visible)
        update(m_area);
    else
        update();
    // A null frame clears the picture but does not signal frameShown.
    if (!frame.isNull())
        emit frameShown();
}

void CVideoFrame::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (!m_visible || m_frame.isNull()) {
        painter.fillRect(dirty, Qt::black);
        // The painter must end before QFrame::paintEvent opens its own painter on the same widget
        // to draw the border.
        painter.end();
        QFrame::paintEvent(event);
        return;
    }
    // The video covers its area, frame border included, like a child window on top.
    const QRegion outside = QRegion(dirty) - QRegion(m_area);
    for (const QRect& part : outside)
        painter.fillRect(part, Qt::black);
    painter.drawImage(m_area, m_frame);
}

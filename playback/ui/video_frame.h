// CVideoFrame: the black frame (control 1041) the clip's video is drawn into. It is the clip
// player's video target: the player places the video in it and hands it each decoded frame,
// which it paints scaled (nearest neighbour) into the placed area.
#pragma once

#include "playback/video_target.h"

#include <QFrame>
#include <QImage>
#include <QRect>

class CVideoFrame : public QFrame, public CVideoTarget {
    Q_OBJECT
public:
    explicit CVideoFrame(QWidget* parent = nullptr);

    QSize VideoClientSize() const override;
    void PlaceVideo(const QRect& area, bool visible) override;
    void ShowVideoFrame(const QImage& frame) override;

    // The frame painted last (null when none) and where the video sits.
    const QImage& Frame() const { return m_frame; }
    QRect VideoArea() const { return m_visible ? m_area : QRect(); }

signals:
    // A new frame arrived (it is painted with the next update).
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    QRect m_area;
    bool m_visible = false;
};

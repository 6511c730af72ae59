// The live picture of a camera in the place of the picture view: the latest frame scaled to fit
// the widget with its proportions kept, centred, the bands beside or above it in the
// background colour. Frames are handed in on the user-interface thread; painting never waits
// for the camera.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

// The rectangle of area in which a frame of size frame is drawn: as large as fits with the
// frame's proportions kept, centred (an odd spare pixel goes after the picture). Empty when
// either size is empty.
QRect FitFrame(const QSize& frame, const QSize& area);

class CLiveView : public QWidget {
    Q_OBJECT
public:
    explicit CLiveView(QWidget* parent = nullptr);

    // The frame shown from the next paint on; a null image shows the background alone.
    void SetFrame(const QImage& frame);
    const QImage& Frame() const { return m_frame; }
    void SetBackground(const QColor& colour);
    const QColor& Background() const { return m_background; }

signals:
    // The Space key was pressed in the view: the current frame is to be captured.
    void captureRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_frame;
    QColor m_background = Qt::black;
};

/*
 * Draws the latest frame handed in through SetFrame. Each paint places the frame with FitFrame,
 * fills only the bands outside it with the background colour, and draws the frame smoothly scaled.
 * A Space press that is not an auto-repeat emits captureRequested.
 */
#include "camera/ui/cliveview.h"

#include <QKeyEvent>
#include <QPainter>

QRect FitFrame(const QSize& frame, const QSize& area)
{
    if (frame.isEmpty() || area.isEmpty())
        return {};
    // Integer arithmetic in 64 bits: the side that limits the picture fills the area exactly.
    const qint64 fw = frame.width();
    const qint64 fh = frame.height();
    qint64 w = area.width();
    // For a 1280x720 frame in an 800x600 area, h = 800*720/1280 = 450, which fits, so the result
    // is (0, 75, 800, 450).
    qint64 h = area.width() * fh / fw;
    if (h > area.height()) {
        h = area.height();
        w = area.height() * fw / fh;
    }
    // Extreme proportions can round a side to zero: a 10000x1 frame in a 100x100 area gives h = 0,
    // which is raised to 1.
    w = std::max<qint64>(w, 1);
    h = std::max<qint64>(h, 1);
    const int x = static_cast<int>((area.width() - w) / 2);
    const int y = static_cast<int>((area.height() - h) / 2);
    return {x, y, static_cast<int>(w), static_cast<int>(h)};
}

CLiveView::CLiveView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("liveView"));
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted by paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CLiveView::SetFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void CLiveView::SetBackground(const QColor& colour)
{
    m_background = colour;
    update();
}

void CLiveView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect target = FitFrame(m_frame.size(), size());
    // A null frame or a zero-sized widget fills the whole widget with the background.
    if (target.isEmpty()) {
        painter.fillRect(rect(), m_background);
        return;
    }
    // The bands around the picture only: the picture covers the rest.
    const QRegion bands = QRegion(rect()).subtracted(QRegion(target));
    for (const QRect& band : bands)
        painter.fillRect(band, m_background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_frame);
}

void CLiveView::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeats are ignored, so holding Space captures once; the accepted event goes no
    // further, while other keys reach the base handler.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        emit captureRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

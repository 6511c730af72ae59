/*
 * Paints the owner's current thumbnail over a black fill, reading it through the owner's pointer
 * slot.
 */
#include "app/cpreviewbox.h"

#include "image/picture_qt.h"

#include <QPainter>

CPreviewBox::CPreviewBox(CPicture* const* source, QWidget* parent)
    : QFrame(parent), m_source(source)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void CPreviewBox::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The slot, or the thumbnail in it, may be null; then the box stays black.
    if (m_source != nullptr && *m_source != nullptr)
        Draw(**m_source, &painter, rect());
}

#include "app/cimageview.h"

#include "platform/posted_message.h"
#include "resources/ids.h"

#include <QColor>
#include <QPainter>

double g_zoom = 1.0;

namespace {
// Background of the view where no picture is drawn.
const QColor kViewBackground(110, 110, 110);
}  // namespace

CImageView::CImageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CImageView::~CImageView() = default;

bool CImageView::Create(QWidget* parent)
{
    setParent(parent);
    resize(m_width, m_height);
    return false;
}

void CImageView::CancelMeasurement() {}

void CImageView::ResetToolState() {}

void CImageView::SelectTool(int /*commandId*/) {}

bool CImageView::event(QEvent* event)
{
    if (event->type() == CPostedMessage::eventType()) {
        // The import notices (WM_APP_COPY_BEGIN, WM_APP_COPY_END) are accepted and shown once
        // the view draws pictures.
        return true;
    }
    return QWidget::event(event);
}

void CImageView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kViewBackground);
}

/*
 * Paints a push button from up to four resource bitmaps chosen by state, ignoring whether the
 * mouse is held down; each setter calls update() so the next paint shows the change.
 */
#include "controls/cplainbitmapbutton.h"

#include "controls/resource_image.h"

#include <QPainter>

namespace {

QPixmap Load(int id)
{
    // Id 0 skips the lookup and gives a null pixmap, which CurrentBitmap treats as absent.
    return id != 0 ? LoadResourceImage(ResourceKind::Bitmap, id) : QPixmap();
}

}  // namespace

CPlainBitmapButton::CPlainBitmapButton(QWidget* parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CPlainBitmapButton::LoadBitmaps(int normalId, int selectedId, int focusId, int disabledId)
{
    m_normal = Load(normalId);
    m_selected = Load(selectedId);
    m_focus = Load(focusId);
    m_disabled = Load(disabledId);
    update();
    return !m_normal.isNull();
}

void CPlainBitmapButton::SizeToContent()
{
    if (!m_normal.isNull())
        resize(m_normal.size());
}

void CPlainBitmapButton::SetLatched(bool latched)
{
    m_latched = latched;
    update();
}

const QPixmap& CPlainBitmapButton::CurrentBitmap() const
{
    // Each state falls through when its bitmap is null: a disabled, focused button without a
    // disabled bitmap shows the focus one.
    if (!isEnabled() && !m_disabled.isNull())
        return m_disabled;
    if (hasFocus() && !m_focus.isNull())
        return m_focus;
    return m_latched ? m_selected : m_normal;
}

void CPlainBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    const QPixmap& bitmap = CurrentBitmap();
    if (!bitmap.isNull())
        painter.drawPixmap(0, 0, bitmap);
}

/*
 * A button that paints itself in one image each time. It covers the face fill, the icon, the
 * edges, the corner marks and the text, chosen by state: disabled, down or checked, hovered, or
 * idle. Style bits set push, check-box or radio mode. Check boxes toggle and radio buttons check
 * on a left release over the button or on Space, before the base button emits clicked. A checked
 * radio button unchecks the flat buttons of its sibling group, which is bounded by the group-start
 * property. m_pressed, m_captured, m_cursor and m_hover let the down state and the hover look
 * follow the mouse.
 */
#include "controls/cflatbutton.h"

#include "controls/button_painting.h"
#include "controls/button_styles.h"
#include "controls/resource_image.h"
#include "controls/system_colours.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace {

// A dynamic property, so any sibling widget, not only a flat button, can mark where a radio group
// starts.
const char kGroupStartProperty[] = "lensoraGroupStart";

bool HasGroupStartMark(const QWidget* widget)
{
    return widget->property(kGroupStartProperty).toBool();
}

// Windows-style rectangle with exclusive right and bottom edges.
struct Box {
    int left, top, right, bottom;
    // Box{2, 0, 10, 5} becomes QRect(2, 0, 8, 5), because the right and bottom edges are
    // exclusive.
    QRect ToRect() const { return QRect(left, top, right - left, bottom - top); }
    Box Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

}  // namespace

CFlatButton::CFlatButton(const QString& text, uint32_t style, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The drawing covers the whole button: no background is erased.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Both colours are read once here; DrawItem compares m_faceColor with the system face to
    // choose the pushed fill.
    m_textColor = GetSysColor(COLOR_BTNTEXT);
    m_faceColor = GetSysColor(COLOR_BTNFACE);
    // Unlike SetButtonMode, this sets the text format too and leaves the check state alone.
    PreSubclassWindow(style);
}

CFlatButton::~CFlatButton() = default;

void CFlatButton::PreSubclassWindow(uint32_t style)
{
    const FlatButtonMode mode = FlatButtonModeOf(style);
    m_pushLike = mode.pushLike;
    m_flat = mode.flat;
    m_mode = mode.mode;
    m_textFormat = TextFormatOf(style);
    // A button that is not push-like never draws a border; push mode always is push-like.
    if (!m_pushLike)
        m_drawBorder = false;
}

void CFlatButton::SetButtonMode(uint32_t style, bool redraw)
{
    const FlatButtonMode mode = FlatButtonModeOf(style);
    m_pushLike = mode.pushLike;
    m_flat = mode.flat;
    m_mode = mode.mode;
    // Switching to push mode drops the check, because SetCheck never checks a push button.
    if (m_mode == 0)
        m_check = false;
    if (!m_pushLike)
        m_drawBorder = false;
    if (redraw)
        update();
}

void CFlatButton::SetCornerMarks(bool on)
{
    m_cornerMarks = on;
    update();
}

void CFlatButton::SetIcon(int iconId, int align, int iconOnId, int hoverIconId)
{
    // All icons and the icon rectangle are cleared first, so an unknown iconId leaves the button
    // without any icon.
    m_iconNormal = QPixmap();
    m_iconOn = QPixmap();
    m_iconHover = QPixmap();
    m_iconRect = QRect();
    const QPixmap normal = LoadResourceImage(ResourceKind::Icon, iconId);
    if (normal.isNull())
        return;
    m_iconNormal = normal;
    m_iconAlign = align;
    const QPixmap on = iconOnId != 0 ? LoadResourceImage(ResourceKind::Icon, iconOnId) : QPixmap();
    const QPixmap hover =
        hoverIconId != 0 ? LoadResourceImage(ResourceKind::Icon, hoverIconId) : QPixmap();
    // Missing checked or hover icons fall back to the normal one, so DrawItem never needs a null
    // test for them.
    m_iconOn = on.isNull() ? normal : on;
    m_iconHover = hover.isNull() ? normal : hover;

    const int w = width();
    const int h = height();
    const int iw = normal.width();
    const int ih = normal.height();
    QPoint at;
    // The place is computed from the size at this call. For a 100x30 button, an inset of 4 and a
    // 16x16 icon, left gives (4,7), right gives (80,7), and above gives (42,0), since 15-16 is
    // clamped to 0.
    if (align == kIconLeft)
        at = QPoint(m_inset, (h - ih) / 2);
    else if (align == kIconRight)
        at = QPoint(w - m_inset - iw, (h - ih) / 2);
    else
        at = QPoint((w - iw) / 2, std::max(0, h / 2 - ih));
    m_iconRect = QRect(at, normal.size());
    update();
}

void CFlatButton::SetTooltipText(const QString& text, const QString& textOn)
{
    m_tipText = text;
    m_tipTextOn = textOn;
    m_tooltipCreated = true;
    ApplyTooltip();
}

void CFlatButton::SetLabelFont(const QFont& font)
{
    m_font = font;
    m_hasFont = true;
    update();
}

void CFlatButton::SetDefaultButton(bool isDefault)
{
    m_isDefault = isDefault;
    update();
}

// Nothing happens before SetTooltipText. Hiding the shown tip lets the new text appear on the next
// hover. The on text is used only while checked and when it is not empty.
void CFlatButton::ApplyTooltip()
{
    if (!m_tooltipCreated)
        return;
    QToolTip::hideText();
    setToolTip(m_check && !m_tipTextOn.isEmpty() ? m_tipTextOn : m_tipText);
}

void CFlatButton::SetCheck(int state)
{
    // Any non-zero state checks, but a push button (mode 0) never stays checked.
    m_check = state != 0 && m_mode != 0;
    if (m_mode == 4 && m_check)
        UncheckGroup();
    ApplyTooltip();
    update();
}

void CFlatButton::SetGroupStart(bool start)
{
    setProperty(kGroupStartProperty, start);
}

bool CFlatButton::IsGroupStart() const
{
    return HasGroupStartMark(this);
}

void CFlatButton::UncheckGroup()
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    QList<QWidget*> siblings;
    for (QObject* child : parent->children()) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            siblings.append(static_cast<QWidget*>(child));
    }
    // Siblings are the parent's child widgets that are not windows, in child order.
    const qsizetype self = siblings.indexOf(this);
    if (self < 0)
        return;
    qsizetype first = self;
    // Example: with siblings A(start), B, C, D(start), E and this button being C, first becomes 0
    // and end becomes 3, so A and B are unchecked. If C carried the mark itself, first would stop
    // at C.
    while (first > 0 && !HasGroupStartMark(siblings[first]))
        --first;
    qsizetype end = self + 1;
    while (end < siblings.size() && !HasGroupStartMark(siblings[end]))
        ++end;
    for (qsizetype i = first; i < end; ++i) {
        if (i == self)
            continue;
        // Siblings that are not flat buttons only bound the group.
        if (auto* sibling = qobject_cast<CFlatButton*>(siblings[i]))
            sibling->Uncheck();
    }
}

void CFlatButton::Uncheck()
{
    // Unlike SetCheck(0), this never reaches UncheckGroup and resets the tip without hiding a
    // shown one.
    if (!m_check)
        return;
    m_check = false;
    if (m_tooltipCreated)
        setToolTip(m_tipText);
    update();
}

bool CFlatButton::event(QEvent* event)
{
    // Only a Leave clears the hover look; a mouse move sets it again.
    if (event->type() == QEvent::Leave) {
        m_hover = false;
        update();
    }
    return QAbstractButton::event(event);
}

bool CFlatButton::hitButton(const QPoint& pos) const
{
    // The whole rectangle counts, matching CursorOver, so the base button's click test and the
    // down state agree.
    return rect().contains(pos);
}

bool CFlatButton::CursorOver() const
{
    return m_cursor.has_value() && rect().contains(*m_cursor);
}

void CFlatButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // The cursor is stored first so that the paint and move handlers can compare it with the
    // rectangle.
    m_cursor = event->position().toPoint();
    // Leave tracking is cancelled while the button is held.
    if (m_hover)
        m_hover = false;
    QAbstractButton::mousePressEvent(event);
    // These are set after the base press. From then on, moves and paints make the down state
    // follow the cursor.
    m_captured = true;
    m_pressed = true;
}

void CFlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    m_cursor = event->position().toPoint();
    // Only a release that ends a press here and lands on the button changes the check. A check box
    // flips, while a radio button is only set, so clicking a checked radio keeps it checked. This
    // happens before the base release emits clicked, so handlers see the new state.
    if (m_mode != 0 && CursorOver() && m_pressed) {
        if (m_mode == 2)
            SetCheck(m_check ? 0 : 1);
        else
            SetCheck(1);
    }
    m_pressed = false;
    m_captured = false;
    // Sends clicked() when the button is still down and the cursor over it.
    QAbstractButton::mouseReleaseEvent(event);
}

void CFlatButton::mouseMoveEvent(QMouseEvent* event)
{
    m_cursor = event->position().toPoint();
    // While held, the down state follows the cursor. Otherwise the first move over the button
    // turns the hover look on.
    if (m_pressed && m_captured) {
        const bool over = CursorOver();
        if (isDown() != over)
            setDown(over);
    } else if (!m_hover) {
        m_hover = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CFlatButton::keyPressEvent(QKeyEvent* event)
{
    // Non-repeated Space changes the check on the press; the base handler still gets the key
    // afterwards.
    if (m_mode != 0 && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (m_mode == 2)
            SetCheck(m_check ? 0 : 1);
        else
            SetCheck(1);
    }
    QAbstractButton::keyPressEvent(event);
}

void CFlatButton::focusOutEvent(QFocusEvent* event)
{
    // Losing focus mid-press ends the capture, so paints stop driving the down state.
    if (m_captured) {
        m_captured = false;
        m_pressed = false;
    }
    QAbstractButton::focusOutEvent(event);
}

void CFlatButton::paintEvent(QPaintEvent*)
{
    // While held, the pushed state follows the cursor first; the change brings a new paint.
    if (m_pressed && m_captured) {
        const bool over = CursorOver();
        if (over && !isDown()) {
            setDown(true);
            return;
        }
        if (!over && isDown()) {
            setDown(false);
            return;
        }
    }
    // The whole button is rendered into an image and copied at 0,0, which covers every pixel as
    // the opaque-paint attribute needs.
    const QImage image = Render();
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

QImage CFlatButton::Render()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(m_faceColor);
    DrawItem(image);
    return image;
}

void CFlatButton::DrawCornerMarks(QPainter& painter, const QColor& colour, int shift)
{
    if (!m_cornerMarks)
        return;
    // shift 1 moves every mark one pixel right and down; pushLike pulls the right and bottom marks
    // in by one.
    for (const auto& mark : CornerMarkPolylines(size(), shift, m_pushLike))
        DrawOpenPolyline(painter, mark, colour);
}

void CFlatButton::DrawItem(QImage& image)
{
    const QRect r(QPoint(0, 0), size());
    QPainter painter(&image);
    painter.setFont(m_hasFont ? m_font : font());
    painter.setBackgroundMode(Qt::TransparentMode);

    // The text box is inset by m_inset + 2 on the left and right. A 100-wide button with an inset
    // of 4 gives left 6 and right 94, before any icon narrows it.
    Box t{r.left() + m_inset + 2, r.top(), r.left() + r.width() - (m_inset + 2),
          r.top() + r.height()};
    if (!m_iconNormal.isNull()) {
        if (m_iconAlign == kIconLeft) {
            t.left += m_iconNormal.width();
        } else if (m_iconAlign == kIconRight) {
            t.right -= m_iconNormal.width();
        } else {
            // With the icon above, the text starts under the icon and ends m_inset + 1 above the
            // bottom.
            t.top = m_iconRect.top() + m_iconRect.height();
            t.bottom -= m_inset + 1;
        }
    }
    const int alignment = AlignmentOfTextFormat(m_textFormat);
    const QColor face = GetSysColor(COLOR_BTNFACE);
    const QColor highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const QColor shadow = GetSysColor(COLOR_BTNSHADOW);
    // With the system face colour, hover and push use the highlight colour; a custom face colour
    // is kept as it is.
    const QColor pushFill = m_faceColor == face ? highlight : m_faceColor;

    // A disabled button uses the system face whatever m_faceColor is, draws the style's disabled
    // icon, and shows a raised edge only when it is bordered and not flat. The text is drawn
    // twice, in the highlight colour and then in grey text one pixel up and left.
    if (!isEnabled()) {
        painter.fillRect(r, face);
        if (!m_iconNormal.isNull()) {
            QStyleOption option;
            option.initFrom(this);
            const QPixmap disabled =
                style()->generatedIconPixmap(QIcon::Disabled, m_iconNormal, &option);
            painter.drawPixmap(m_iconRect.topLeft(), disabled);
        }
        if (m_drawBorder && !m_flat)
            DrawRaisedEdge(painter, r);
        painter.setPen(highlight);
        painter.drawText(t.ToRect(), alignment, text());
        painter.setPen(GetSysColor(COLOR_GRAYTEXT));
        painter.drawText(t.Moved(-1, -1).ToRect(), alignment, text());
        return;
    }

    const bool selected = isDown();
    bool marksDrawn = false;
    // A down or checked push button fills with pushFill; a check box or radio button fills with
    // the highlight colour.
    if (selected || m_check) {
        if (m_mode == 0) {
            painter.fillRect(r, pushFill);
            if (m_hover)
                DrawCornerMarks(painter, m_textColor, 0);
        } else {
            painter.fillRect(r, highlight);
            if (m_hover) {
                DrawCornerMarks(painter, m_textColor, 0);
                marksDrawn = true;
            }
        }
        if (!m_iconOn.isNull()) {
            // Push-like buttons move the icon and the text one pixel down and right so that they
            // look pressed in.
            const int shift = m_pushLike ? 1 : 0;
            painter.drawPixmap(m_iconRect.topLeft() + QPoint(shift, shift), m_iconOn);
        }
        if (m_pushLike)
            t = t.Moved(1, 1);
        if (m_drawBorder) {
            // A flat button gets a single inverted frame, while other buttons get a two-pixel
            // sunken edge.
            if (m_flat)
                Draw3dRect(painter, r, shadow, highlight);
            else
                DrawSunkenEdge(painter, r);
        }
    } else {
        // In the hover state the push fill and corner marks appear, and the hover icon is used
        // when one was given.
        if (m_hover) {
            painter.fillRect(r, pushFill);
            DrawCornerMarks(painter, m_textColor, 0);
            marksDrawn = true;
        } else {
            painter.fillRect(r, m_faceColor);
        }
        const QPixmap& icon = m_hover && !m_iconHover.isNull() ? m_iconHover : m_iconNormal;
        if (!icon.isNull())
            painter.drawPixmap(m_iconRect.topLeft(), icon);
        // Flat buttons show their border only under the cursor. The default button has a sunken
        // outer edge with a raised inner one; the others have a single raised frame.
        if (m_drawBorder && (m_hover || !m_flat)) {
            if (m_isDefault) {
                DrawSunkenEdge(painter, r);
                DrawRaisedEdge(painter, r.adjusted(1, 1, -1, -1));
            } else {
                Draw3dRect(painter, r, highlight, shadow);
            }
        }
    }

    // Focus marks need an inset. An idle focused button shows them in the info-background colour.
    // A hovered or down button whose marks are not yet drawn gets them in the text colour, shifted
    // by one pixel.
    if (hasFocus() && m_inset > 0) {
        if (!m_hover && !selected)
            DrawCornerMarks(painter, GetSysColor(COLOR_INFOBK), 0);
        else if (!marksDrawn)
            DrawCornerMarks(painter, m_textColor, 1);
    }
    painter.setPen(m_textColor);
    painter.drawText(t.ToRect(), alignment, text());
}

QSize CFlatButton::sizeHint() const
{
    const QFontMetrics metrics(m_hasFont ? m_font : font());
    // With text 50 pixels wide, an inset of 4 and a 16x16 icon, the width is 50 + 12 + 16 = 78 and
    // the height is max(font height, 16) + 10.
    const int textWidth = metrics.horizontalAdvance(text()) + 2 * (m_inset + 2);
    return QSize(textWidth + m_iconNormal.width(),
                 std::max(metrics.height(), m_iconNormal.height()) + 2 * (m_inset + 1));
}

// A flat, owner-drawn button that tracks the mouse: a push button, a check box or a radio
// button by its style bits, with a hover look, corner marks, an optional icon and its text.
// Clicks reach the parent through clicked(); a check or radio button changes its check on a
// release over it (or the space key) before the click is sent.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <optional>

class QImage;

class CFlatButton : public QAbstractButton {
    Q_OBJECT
public:
    // style: BS_* bits (button_styles.h), read as the button is created.
    CFlatButton(const QString& text, uint32_t style, QWidget* parent = nullptr);
    ~CFlatButton() override;

    // Mode, push-like and flat look from the bits; push mode also clears the check. Repaints
    // when redraw is set.
    void SetButtonMode(uint32_t style, bool redraw);
    void SetCornerMarks(bool on);
    // Loads the icon resource (icon_resource ids); without it the button keeps text only.
    // align: kIconLeft, kIconRight or kIconAbove. The on and hover icons fall back to the
    // normal one when 0 or missing.
    void SetIcon(int iconId, int align, int iconOnId = 0, int hoverIconId = 0);
    // Gives the button tooltip texts (the second while the check is on).
    void SetTooltipText(const QString& text, const QString& textOn = QString());
    // The label font; without one the application's default GUI font is used.
    void SetLabelFont(const QFont& font);
    // Draws the default-button frame while released.
    void SetDefaultButton(bool isDefault);

    // BM_SETCHECK: a radio button set on clears the check of every other flat button of its
    // group in the parent. Push mode keeps the check off.
    void SetCheck(int state);
    // BM_GETCHECK.
    int GetCheck() const { return m_check ? 1 : 0; }
    // Marks the first control of a radio group (as WS_GROUP): a group runs from a control so
    // marked up to the next so marked, among the parent's children in their order.
    void SetGroupStart(bool start);
    bool IsGroupStart() const;

    // Read-only state for callers and tests.
    int Mode() const { return m_mode; }
    bool IsPushLike() const { return m_pushLike; }
    bool IsFlat() const { return m_flat; }
    bool IsHovered() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }
    bool DrawsBorder() const { return m_drawBorder; }
    bool HasIcon() const { return !m_iconNormal.isNull(); }
    QRect IconRect() const { return m_iconRect; }
    int TextFormat() const { return m_textFormat; }
    QString CurrentTooltip() const { return toolTip(); }
    QSize sizeHint() const override;

    // The button's look as DrawItem paints it off-screen.
    QImage Render();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void PreSubclassWindow(uint32_t style);
    // Paints the whole button into image (of the button's size).
    void DrawItem(QImage& image);
    void DrawCornerMarks(QPainter& painter, const QColor& colour, int shift);
    bool CursorOver() const;
    // Clears the check (a sibling of the radio group was set on); repaints when it was on.
    void Uncheck();
    void UncheckGroup();
    void ApplyTooltip();

    QFont m_font;
    bool m_hasFont = false;
    QString m_tipText;
    QString m_tipTextOn;
    bool m_tooltipCreated = false;
    bool m_check = false;
    bool m_pushLike = false;
    int m_mode = 0;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_captured = false;
    int16_t m_inset = 3;
    QColor m_textColor;
    QColor m_faceColor;
    bool m_drawBorder = true;
    QPixmap m_iconNormal;
    QPixmap m_iconOn;
    QPixmap m_iconHover;
    QRect m_iconRect;
    int m_textFormat = 1;
    int m_iconAlign = 768;
    bool m_flat = false;
    bool m_cornerMarks = true;
    bool m_isDefault = false;
    // The last mouse position seen, in button coordinates.
    std::optional<QPoint> m_cursor;
};

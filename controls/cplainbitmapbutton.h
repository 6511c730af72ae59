// A button drawn from four bitmaps (normal, selected, focus, disabled). Unlike an ordinary
// bitmap button, holding the mouse down does not change its picture: it shows the selected
// bitmap only while latched.
#pragma once

#include <QPixmap>
#include <QPushButton>

class CPlainBitmapButton : public QPushButton {
    Q_OBJECT
public:
    explicit CPlainBitmapButton(QWidget* parent = nullptr);

    // Loads the bitmaps by resource id (resource_image.h; 0 for none). False when the normal
    // bitmap does not exist.
    bool LoadBitmaps(int normalId, int selectedId = 0, int focusId = 0, int disabledId = 0);
    // Resizes the button to the normal bitmap's size.
    void SizeToContent();

    void SetLatched(bool latched);
    bool IsLatched() const { return m_latched; }

    // The bitmap the button shows in its current state (null when none is loaded).
    const QPixmap& CurrentBitmap() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_selected;
    QPixmap m_focus;
    QPixmap m_disabled;
    bool m_latched = false;
};

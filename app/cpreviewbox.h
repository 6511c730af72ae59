// Control 1001: a black box into which the thumbnail of the selected library file is drawn.
#pragma once

#include <QFrame>

class CPicture;

class CPreviewBox : public QFrame {
    Q_OBJECT
public:
    // source: where the owner keeps its thumbnail (may hold nullptr); read at every paint.
    explicit CPreviewBox(CPicture* const* source, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CPicture* const* m_source;
};

/*
 * A status bar of four plain-text labels laid side by side, with a size grip at the bottom right.
 * Each label runs from the previous label's right edge to its own stored edge. SetParts stores the
 * edges and resizeEvent runs the same placement, so the panes follow both new edges and new bar
 * sizes.
 */
#include "app/cstatusbar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSizeGrip>

#include <algorithm>

CStatusBar::CStatusBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusbar"));
    for (size_t i = 0; i < m_panes.size(); ++i) {
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setTextFormat(Qt::PlainText);
        pane->setContentsMargins(2, 0, 2, 0);
        m_panes[i] = pane;
    }
    m_grip = new QSizeGrip(this);
}

void CStatusBar::SetParts(const std::array<int, 4>& rightEdges)
{
    m_edges = rightEdges;
    PlacePanes();
}

void CStatusBar::SetText(int pane, const QString& text)
{
    if (pane >= 0 && pane < static_cast<int>(m_panes.size()))
        m_panes[static_cast<size_t>(pane)]->setText(text);
}

QString CStatusBar::Text(int pane) const
{
    if (pane < 0 || pane >= static_cast<int>(m_panes.size()))
        return {};
    return m_panes[static_cast<size_t>(pane)]->text();
}

QLabel* CStatusBar::Pane(int pane) const
{
    if (pane < 0 || pane >= static_cast<int>(m_panes.size()))
        return nullptr;
    return m_panes[static_cast<size_t>(pane)];
}

QSize CStatusBar::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

void CStatusBar::resizeEvent(QResizeEvent* /*event*/)
{
    PlacePanes();
}

void CStatusBar::PlacePanes()
{
    const int h = height();
    const QSize gripSize = m_grip->sizeHint();
    m_grip->setGeometry(width() - gripSize.width(), h - gripSize.height(), gripSize.width(),
                        gripSize.height());
    int left = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        // A negative edge ends at the grip's left side. std::max keeps right from falling below
        // left, so edges out of order give zero-width panes. For example, edges {80, 160, 240, -1}
        // on an 800-wide bar with a 16-wide grip give panes 0-80, 80-160, 160-240 and 240-784.
        const int edge = m_edges[i] < 0 ? width() - gripSize.width() : m_edges[i];
        const int right = std::max(edge, left);
        m_panes[i]->setGeometry(left, 2, right - left, h - 2);
        left = right;
    }
}

// The main window's status bar (id 5000): four panes with fixed right edges and a size grip.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QSizeGrip;

class CStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    // Right edges of the panes in pixels; -1 makes a pane reach the bar's right end.
    void SetParts(const std::array<int, 4>& rightEdges);
    void SetText(int pane, const QString& text);
    QString Text(int pane) const;
    // The label of pane 0 to 3.
    QLabel* Pane(int pane) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePanes();

    std::array<QLabel*, 4> m_panes{};
    std::array<int, 4> m_edges{-1, -1, -1, -1};
    QSizeGrip* m_grip = nullptr;
};

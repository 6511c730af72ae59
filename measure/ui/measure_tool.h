// The measurement tools. The view forwards its mouse input to the selected tool; each tool runs
// its own small state machine over left-button presses, mouse moves and double clicks, stores a
// finished measurement through the view and lets its label follow the mouse until a last press
// places it. A tool sees the view only as a CMeasureSurface. Points handed to a tool are window
// (client) pixels of the view.
#pragma once

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class CMeasureSurface;
class QPainter;

// What a tool shows over the picture while a measurement is in progress, in window pixels: the
// marks made at presses (crosses and lines, drawn with the settings' pen) and the rubber band
// (drawn with the same pen in the inverting mode, so it shows over any picture).
struct ToolOverlay {
    QList<QLine> marks;
    QList<QLine> bandLines;
    QList<QRect> bandCircles;  // circles by their bounding boxes

    bool IsEmpty() const { return marks.isEmpty() && bandLines.isEmpty() && bandCircles.isEmpty(); }
    // The window pixels the overlay covers with a pen of penWidth pixels (empty when nothing).
    QRect Bounds(int penWidth) const;
    // Paints the overlay with the settings' pen (style, width, colour).
    void Paint(QPainter& window) const;
};

// What the selected tool waits for next (shown in the status bar while it is selected).
enum class ToolHint {
    FirstPoint,
    SecondPoint,
    ThirdPoint,
    NextPoint,
    NextPointOrFinish,  // a chain that can end with a double click
    NextPointOrClose,   // a polygon that can close with a double click
    Centre,
    PointOnCircle,
    Vertex,
    PointToLine,        // the point whose distance to the line is measured
    SecondLineFirst,
    SecondLineSecond,
    PlaceLabel,
};

// The hint in the language's words.
QString ToolHintText(ToolHint hint);

class CMeasureTool {
public:
    explicit CMeasureTool(int kind) : m_kind(kind) {}
    virtual ~CMeasureTool();
    CMeasureTool(const CMeasureTool&) = delete;
    CMeasureTool& operator=(const CMeasureTool&) = delete;

    // The measurement kind this tool makes, 1..10.
    int Kind() const { return m_kind; }

    // No measurement is in progress: the next press is a first press, which the view hands
    // over only when it lies inside the visible picture.
    virtual bool IsIdle() const = 0;
    // The tool's item is stored and its label still follows the mouse.
    virtual bool IsMeasured() const = 0;
    // A first press at p (inside the visible picture).
    virtual void FirstPress(CMeasureSurface& view, QPoint p) = 0;
    // A press at p while a measurement is in progress (p inside the confinement).
    virtual void LaterPress(CMeasureSurface& view, QPoint p) = 0;
    // The mouse moved to p (inside the confinement while a measurement is in progress).
    virtual void Move(CMeasureSurface& view, QPoint p) = 0;
    // The double click at p, after its press was handed to LaterPress.
    virtual void DoubleClick(CMeasureSurface& view, QPoint p);
    // Forgets the measurement in progress: every state cleared, nothing shown.
    virtual void Reset() = 0;
    // What the tool waits for in its present state.
    virtual ToolHint Hint() const = 0;
    // The picture moved under the window by offset window pixels (the view scrolled while a
    // measurement is in progress): every window point the tool keeps moves with it.
    virtual void Translate(QPoint offset);

    const ToolOverlay& Overlay() const { return m_overlay; }

protected:
    // Replaces the overlay and repaints the part of the view that changed.
    void SetOverlay(CMeasureSurface& view, ToolOverlay overlay);
    // Clears the overlay (and repaints where it was).
    void ClearOverlay(CMeasureSurface& view) { SetOverlay(view, ToolOverlay()); }
    // A cross at p: from (x - 4, y) to (x + 4, y) and from (x, y - 4) to (x, y + 4).
    static void AddCross(ToolOverlay& overlay, QPoint p);

    ToolOverlay m_overlay;

private:
    int m_kind;
};

// The tool of a tool number (1 line ... 10 four-point angle), or null for any other number.
std::unique_ptr<CMeasureTool> CreateMeasureTool(int tool);
// The tool number of a tool command id (32776 ... 32785), 0 for any other id.
int ToolOfCommand(int commandId);

// The seam between the picture view and the measurement tools: the view forwards its mouse
// input to the selected tool and lets it paint the measurement in progress.
#pragma once

#include <QPoint>

#include <memory>

class CImageView;
class QPainter;

class CMeasureTool {
public:
    virtual ~CMeasureTool() = default;

    // Mouse input in window (client) coordinates of view; a tool converts them to picture
    // coordinates with the view's zoom and scroll offsets.
    virtual void OnLButtonDown(CImageView& view, QPoint point) = 0;
    virtual void OnMouseMove(CImageView& view, QPoint point) = 0;
    virtual void OnRButtonDown(CImageView& view, QPoint point) = 0;
    virtual void OnLButtonDblClk(CImageView& view, QPoint point) = 0;
    // Abandons the measurement in progress (Escape in the main window).
    virtual void Cancel(CImageView& view) = 0;
    // Drops the measurement in progress without telling anyone (tool change, undo, redo).
    virtual void Reset() = 0;
    // Paints the measurement in progress into the view's off-screen picture, whose pixel (0, 0)
    // is the picture pixel scroll; coordinates are picture pixels.
    virtual void PaintInProgress(QPainter& painter, QPoint scroll) const = 0;
};

// The tool of a tool command id (the ten measurement commands), or null for any other id.
std::unique_ptr<CMeasureTool> CreateMeasureTool(int commandId);

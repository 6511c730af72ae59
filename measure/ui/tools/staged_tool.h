// A tool that measures with a fixed number of presses: its stages run from Idle through the
// tool's own stages to Measured, where the item is stored and its label follows the mouse until
// the next press places it.
#pragma once

#include "measure/measure_item.h"
#include "measure/ui/measure_tool.h"

#include <QList>
#include <QString>
#include <QStringList>

class CStagedTool : public CMeasureTool {
public:
    enum Stage { Idle, Started, Second, Measured };

    explicit CStagedTool(int kind) : CMeasureTool(kind) {}

    bool IsIdle() const override { return m_stage == Idle; }
    bool IsMeasured() const override { return m_stage == Measured; }
    // Places the label in Measured; hands every other stage to Press.
    void LaterPress(CMeasureSurface& view, QPoint p) final;
    // Lets the label follow in Measured; hands every other stage to Band.
    void Move(CMeasureSurface& view, QPoint p) final;
    void Reset() override;
    ToolHint Hint() const final { return StageHint(m_stage); }

protected:
    // What the tool waits for in stage: by default the first, second and third point, then
    // the label's place.
    virtual ToolHint StageHint(Stage stage) const;
    // A press at p in stage Started or Second.
    virtual void Press(CMeasureSurface& view, QPoint p) = 0;
    // The mouse at p in stage Started or Second: the tool's rubber band, if it shows one.
    virtual void Band(CMeasureSurface& /*view*/, QPoint /*p*/) {}

    // Begins the measurement at stage Started with the mouse confined to confinement.
    void Begin(CMeasureSurface& view, const QRect& confinement);
    // Stores the finished item (points are window pixels; the label anchor is added at last,
    // the picture point of the last press) and goes to Measured.
    void Finish(CMeasureSurface& view, const QList<QPoint>& windowPoints, QPoint last,
                QStringList labels);

    Stage m_stage = Idle;
};

// The unit scale, divisor, decimals and unit a label is made with, as the view holds them now.
struct LabelInputs {
    double M;
    double N;
    int decimals;
    QString unit;
};
LabelInputs LabelInputsOf(const CMeasureSurface& view);

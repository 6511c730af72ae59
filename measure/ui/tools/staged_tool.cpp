/*
 * Runs the press and move flow shared by the fixed-press tools. Before Measured, presses go to the
 * tool's Press and moves go to its Band. In Measured, the next press places the label and returns
 * to Idle. Finish turns window points into picture points and stores the item.
 */
#include "measure/ui/tools/staged_tool.h"

#include "measure/measure_item.h"
#include "measure/ui/measure_surface.h"
#include "measure/view_transform.h"
#include "settings/measure_settings.h"

void CStagedTool::LaterPress(CMeasureSurface& view, QPoint p)
{
    if (m_stage == Measured) {
        // The stage returns to Idle before PlaceLabel runs, so the tool is already idle when the
        // label is placed.
        m_stage = Idle;
        view.PlaceLabel(Kind(), p);
        return;
    }
    Press(view, p);
}

void CStagedTool::Move(CMeasureSurface& view, QPoint p)
{
    if (m_stage == Measured)
        view.MoveLabel(Kind(), p);
    else if (m_stage != Idle)
        Band(view, p);
}

void CStagedTool::Reset()
{
    m_stage = Idle;
    m_overlay = ToolOverlay();
}

ToolHint CStagedTool::StageHint(Stage stage) const
{
    switch (stage) {
    case Idle: return ToolHint::FirstPoint;
    case Started: return ToolHint::SecondPoint;
    case Second: return ToolHint::ThirdPoint;
    case Measured: break;
    }
    return ToolHint::PlaceLabel;
}

void CStagedTool::Begin(CMeasureSurface& view, const QRect& confinement)
{
    m_stage = Started;
    view.BeginCapture(confinement);
}

void CStagedTool::Finish(CMeasureSurface& view, const QList<QPoint>& windowPoints, QPoint last,
                         QStringList labels)
{
    const QPoint scroll = view.ScrollOffset();
    const double zoom = view.Zoom();
    QList<QPoint> points;
    for (QPoint point : windowPoints)
        points.append(WindowToPictureAnywhere(point, zoom, scroll));
    // The label anchor goes through PicturePoint, unlike the shape points above, which
    // WindowToPictureAnywhere converts with the current zoom and scroll.
    points.append(view.PicturePoint(last));
    m_stage = Measured;
    ClearOverlay(view);
    view.StoreMeasurement(MakeMeasureItem(Kind(), points, std::move(labels), g_settings));
}

LabelInputs LabelInputsOf(const CMeasureSurface& view)
{
    return {view.UnitScale(), view.Divisor(), g_settings.decimals,
            QString::fromStdU16String(std::u16string(g_settings.UnitText()))};
}

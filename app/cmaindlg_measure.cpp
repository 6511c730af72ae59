// The measurement feature's entries of the main window: calibration (its result, the check before
// a tool starts, the magnification edit, clearing the store) and the ten tool commands.
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "app/ctoolbar.h"
#include "measure/measure_item.h"
#include "measure/ui/calibration_controls.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/measure_tool.h"
#include "resources/ids.h"

void CMainDlg::WireMeasure()
{
    m_calibration = new CCalibrationControls(m_scaleEdit, m_calibEdit, this);
}

int CMainDlg::ToolPrecondition() { return m_calibration->ToolPrecondition(m_pView); }
void CMainDlg::StoreCalibration()
{
    m_calibration->StoreCalibration(g_calibrationIniPath, m_calibKey, m_pView);
}
void CMainDlg::OnScaleEditChange() { m_calibration->OnMagnificationChanged(g_calibrationIniPath); }
void CMainDlg::OnClearCalibration() { m_calibration->ClearCalibrationData(g_calibrationIniPath); }

// The tool commands: the check before a tool starts, the toolbar buttons released and the
// chosen one pressed, then the tool selected in the view.
namespace {

// The ten tool commands, in the order their buttons are released.
constexpr int kToolCommands[] = {
    ID_MEASURE_LINE,          ID_MEASURE_CONTINUOUS_LINE,    ID_MEASURE_DOT_LINE,
    ID_MEASURE_RADIUS_CIRCLE, ID_MEASURE_DIAMETER_CIRCLE,    ID_MEASURE_THREE_POINT_CIRCLE,
    ID_MEASURE_ARC,           ID_MEASURE_POLYGON,            ID_MEASURE_THREE_POINT_ANGLE,
    ID_MEASURE_FOUR_POINT_ANGLE,
};

}  // namespace

void CMainDlg::ReleaseToolButtons()
{
    if (m_toolBar == nullptr)
        return;
    for (int id : kToolCommands)
        m_toolBar->PressButton(id, false);
}

void CMainDlg::RunToolCommand(int commandId)
{
    if (m_pView != nullptr)
        m_pView->ResetToolState();
    if (!ToolPrecondition())
        return;
    ReleaseToolButtons();
    if (m_toolBar != nullptr)
        m_toolBar->PressButton(commandId, true);
    if (m_pView != nullptr)
        m_pView->SelectTool(ToolOfCommand(commandId), 0);
}

void CMainDlg::OnMeasureCalibration()
{
    ReleaseToolButtons();
    if (m_pView != nullptr)
        m_pView->ResetToolState();
    if (!ToolPrecondition())
        return;
    m_calibration->BeginCalibration();
    if (m_pView != nullptr)
        m_pView->SelectTool(kMeasureLine, 1);
    m_calibKey = QString::number(m_pictureNumber);
}

void CMainDlg::OnMeasureLine() { RunToolCommand(ID_MEASURE_LINE); }
void CMainDlg::OnMeasureContinuousLine() { RunToolCommand(ID_MEASURE_CONTINUOUS_LINE); }
void CMainDlg::OnMeasureDotLine() { RunToolCommand(ID_MEASURE_DOT_LINE); }
void CMainDlg::OnMeasureRadiusCircle() { RunToolCommand(ID_MEASURE_RADIUS_CIRCLE); }
void CMainDlg::OnMeasureDiameterCircle() { RunToolCommand(ID_MEASURE_DIAMETER_CIRCLE); }
void CMainDlg::OnMeasureThreePointCircle() { RunToolCommand(ID_MEASURE_THREE_POINT_CIRCLE); }
void CMainDlg::OnMeasureArc() { RunToolCommand(ID_MEASURE_ARC); }
void CMainDlg::OnMeasurePolygon() { RunToolCommand(ID_MEASURE_POLYGON); }
void CMainDlg::OnMeasureThreePointAngle() { RunToolCommand(ID_MEASURE_THREE_POINT_ANGLE); }
void CMainDlg::OnMeasureFourPointAngle() { RunToolCommand(ID_MEASURE_FOUR_POINT_ANGLE); }

// The measurement feature's entries of the main window: calibration (its result, the check before
// a tool starts, the magnification edit, clearing the store) and the ten tool commands.
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "measure/ui/calibration_controls.h"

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

// The tool commands select the measurement tools, which arrive with the tools feature.
void CMainDlg::OnMeasureCalibration() {}
void CMainDlg::OnMeasureLine() {}
void CMainDlg::OnMeasureContinuousLine() {}
void CMainDlg::OnMeasureDotLine() {}
void CMainDlg::OnMeasureRadiusCircle() {}
void CMainDlg::OnMeasureDiameterCircle() {}
void CMainDlg::OnMeasureThreePointCircle() {}
void CMainDlg::OnMeasureArc() {}
void CMainDlg::OnMeasurePolygon() {}
void CMainDlg::OnMeasureThreePointAngle() {}
void CMainDlg::OnMeasureFourPointAngle() {}

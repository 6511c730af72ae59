// Command handlers whose work belongs to a feature that has not arrived yet. They are routed
// by the command table already. Each group moves, as it is, into the feature's own file
// app/cmaindlg_<feature>.cpp, where each handler becomes a one-line forward to the feature;
// this file goes when it is empty.
#include "app/cmaindlg.h"

// measure (app/cmaindlg_measure.cpp): calibration and the ten tools.
void CMainDlg::OnMeasureCalibration() {}
void CMainDlg::OnClearCalibration() {}
void CMainDlg::OnScaleEditChange() {}
void CMainDlg::StoreCalibration() {}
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

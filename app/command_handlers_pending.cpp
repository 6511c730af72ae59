// Command handlers whose work belongs to the picture library, camera import, picture view,
// measurement, processing, playback and settings features. They are routed by the command
// table already; each feature fills in its handlers here without touching the routing.
#include "app/cmaindlg.h"

// Library (tree, folders).
void CMainDlg::OnLoad() {}
void CMainDlg::OnOpenFolder() {}
void CMainDlg::OnTreeSelChanged() {}
void CMainDlg::OnTreeDblClk() {}
void CMainDlg::OnTreeRClick() {}

// Picture view.
void CMainDlg::OnSaveAs() {}

// Edit history and processing.
void CMainDlg::OnUndo() {}
void CMainDlg::OnRedo() {}
void CMainDlg::OnZoomIn() {}
void CMainDlg::OnZoomOut() {}
void CMainDlg::OnFlipHorizontal() {}
void CMainDlg::OnFlipVertical() {}
void CMainDlg::OnRotateClockwise() {}
void CMainDlg::OnRotateAntiClockwise() {}
void CMainDlg::OnSharpen() {}
void CMainDlg::OnSmooth() {}
void CMainDlg::OnEmboss() {}
void CMainDlg::OnGrayscale() {}
void CMainDlg::OnInvert() {}

// Threshold and histogram dialogs.
void CMainDlg::OnThreshold() {}
void CMainDlg::OnHistogram() {}

// Calibration.
void CMainDlg::OnMeasureCalibration() {}
void CMainDlg::OnClearCalibration() {}
void CMainDlg::OnScaleEditChange() {}
void CMainDlg::StoreCalibration() {}

// Measurement tools.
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

// Settings dialog.
void CMainDlg::OnSetting() {}

// Clip playback.
void CMainDlg::OnPlay() {}
void CMainDlg::OnPause() {}
void CMainDlg::OnStop() {}
void CMainDlg::OnFirst() {}
void CMainDlg::OnBack() {}
void CMainDlg::OnForward() {}
void CMainDlg::OnLast() {}
void CMainDlg::OnTimer() {}
void CMainDlg::OnHScroll() {}
void CMainDlg::OnPlayerEvent() {}
void CMainDlg::StopClip() {}

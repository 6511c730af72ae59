// Command handlers whose work belongs to a feature that has not arrived yet. They are routed
// by the command table already. Each group moves, as it is, into the feature's own file
// app/cmaindlg_<feature>.cpp, where each handler becomes a one-line forward to the feature;
// this file goes when it is empty.
#include "app/cmaindlg.h"

// dialogs (app/cmaindlg_dialogs.cpp): threshold, histogram, settings.
void CMainDlg::OnThreshold() {}
void CMainDlg::OnHistogram() {}
void CMainDlg::OnSetting() {}


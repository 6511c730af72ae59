// Command handlers whose work belongs to a feature that has not arrived yet. They are routed
// by the command table already. Each group moves, as it is, into the feature's own file
// app/cmaindlg_<feature>.cpp, where each handler becomes a one-line forward to the feature;
// this file goes when it is empty.
#include "app/cmaindlg.h"

// playback (app/cmaindlg_playback.cpp): the clip player.
void CMainDlg::OnPlay() {}
void CMainDlg::OnPause() {}
void CMainDlg::OnStop() {}
void CMainDlg::OnFirst() {}
void CMainDlg::OnBack() {}
void CMainDlg::OnForward() {}
void CMainDlg::OnLast() {}
void CMainDlg::OnTimer() {}
void CMainDlg::OnHScroll(int /*action*/) {}
void CMainDlg::OnPlayerEvent() {}
void CMainDlg::StopClip() {}

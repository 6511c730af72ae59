// The dialogs of the Colour and Measurement menus: each command runs its dialog modally as a
// local object.
#include "app/cmaindlg.h"

#include "image/ui/chistogramdlg.h"
#include "image/ui/cthresholddlg.h"
#include "measure/ui/picture_feature.h"
#include "settings/ui/csettingdlg.h"

void CMainDlg::OnThreshold()
{
    // The preview shows the library file last selected; the level applies to the view's picture.
    CThresholdDlg dlg(this);
    dlg.m_path = m_currentPath;
    if (dlg.DoModal() == QDialog::Accepted)
        m_picture->Threshold(m_pView, uint8_t(dlg.m_level));
}

void CMainDlg::OnHistogram()
{
    CHistogramDlg dlg(this);
    dlg.m_path = m_currentPath;
    dlg.DoModal();
}

void CMainDlg::OnSetting()
{
    CSettingDlg dlg;
    dlg.DoModal();
}

// The dialogs of the Colour and Measurement menus: each command runs its dialog modally as a
// local object.
#include "app/cmaindlg.h"

#include "image/picture.h"
#include "image/ui/chistogramdlg.h"
#include "image/ui/cthresholddlg.h"
#include "measure/ui/cimageview.h"
#include "settings/ui/csettingdlg.h"

void CMainDlg::OnThreshold()
{
    // The preview shows the library file last selected; the level applies to the view's picture.
    CThresholdDlg dlg(this);
    dlg.m_path = m_currentPath;
    if (dlg.DoModal() != QDialog::Accepted || m_pView == nullptr || m_pView->m_pImage == nullptr)
        return;
    m_pView->m_pImage->Threshold(uint8_t(dlg.m_level));
    m_pView->PictureChanged();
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

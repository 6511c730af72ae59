// The picture feature's commands: Save As, zoom, the image commands, undo and redo. Each
// handler forwards to CPictureFeature with the current view; the feature's requests come back
// through the signals wired here.
#include "app/cmaindlg.h"

#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "library/ui/cmessagedlg.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/picture_feature.h"
#include "resources/ids.h"

#include <QLabel>

namespace {

// The ten measurement tool buttons, in the order they are released.
constexpr int kToolButtons[] = {
    ID_MEASURE_LINE,          ID_MEASURE_CONTINUOUS_LINE,    ID_MEASURE_DOT_LINE,
    ID_MEASURE_RADIUS_CIRCLE, ID_MEASURE_DIAMETER_CIRCLE,    ID_MEASURE_THREE_POINT_CIRCLE,
    ID_MEASURE_ARC,           ID_MEASURE_POLYGON,            ID_MEASURE_THREE_POINT_ANGLE,
    ID_MEASURE_FOUR_POINT_ANGLE,
};

}  // namespace

void CMainDlg::WirePicture()
{
    m_picture = new CPictureFeature(this);
    connect(m_picture, &CPictureFeature::buttonStateRequested, this, [this](int id, unsigned state) {
        if (m_toolBar != nullptr)
            m_toolBar->SetState(id, state);
    });
    connect(m_picture, &CPictureFeature::statusPanesChanged, this, &CMainDlg::UpdateStatusPanes);
    connect(m_picture, &CPictureFeature::busyTextChanged, this, [this](const QString& text) {
        if (m_statusBar == nullptr)
            return;
        m_statusBar->SetText(3, text);
        // The filter runs on this thread: the text is drawn before it starts.
        m_statusBar->Pane(3)->repaint();
    });
    connect(m_picture, &CPictureFeature::toolButtonsReleased, this, [this] {
        if (m_toolBar == nullptr)
            return;
        for (int id : kToolButtons)
            m_toolBar->SetState(id, m_toolBar->GetState(id) & ~unsigned(TBSTATE_PRESSED));
    });
    connect(m_picture, &CPictureFeature::saved, this, [this] { m_saved = 1; });
    connect(m_picture, &CPictureFeature::messageRequested, this,
            [this](const QString& text) { ShowMessage(text); });
}

void CMainDlg::OnSaveAs() { m_picture->SaveAs(m_pView, this); }
void CMainDlg::OnUndo() { m_picture->UndoRedo(m_pView, true); }
void CMainDlg::OnRedo() { m_picture->UndoRedo(m_pView, false); }
void CMainDlg::OnZoomIn() { m_picture->ZoomIn(m_pView); }
void CMainDlg::OnZoomOut() { m_picture->ZoomOut(m_pView); }
void CMainDlg::OnFlipHorizontal() { m_picture->Run(m_pView, ImageCommand::Flip); }
void CMainDlg::OnFlipVertical() { m_picture->Run(m_pView, ImageCommand::Mirror); }
void CMainDlg::OnRotateClockwise() { m_picture->Run(m_pView, ImageCommand::Rotate90CW); }
void CMainDlg::OnRotateAntiClockwise() { m_picture->Run(m_pView, ImageCommand::Rotate90CCW); }
void CMainDlg::OnSharpen() { m_picture->Run(m_pView, ImageCommand::Sharpen); }
void CMainDlg::OnSmooth() { m_picture->Run(m_pView, ImageCommand::Smooth); }
void CMainDlg::OnEmboss() { m_picture->Run(m_pView, ImageCommand::Emboss); }
void CMainDlg::OnGrayscale() { m_picture->Run(m_pView, ImageCommand::GrayScale); }
void CMainDlg::OnInvert() { m_picture->Run(m_pView, ImageCommand::Invert); }

void CMainDlg::ShowMessage(const QString& text)
{
    CMessageDlg message(CMessageDlg::IDD_OK, this);
    message.m_text = text;
    message.DoModal();
}

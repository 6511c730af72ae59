// The picture feature's commands: Save As, zoom, the image commands, undo and redo. Each
// handler forwards to CPictureFeature with the current view; the feature's requests come back
// through the signals wired here.
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "library/ui/clibrarytree.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/picture_feature.h"
#include "resources/ids.h"
#include "ui_common/cmessagedlg.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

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
        ShowPane3();
        // The filter runs on this thread: the text is drawn before it starts.
        m_statusBar->Pane(3)->repaint();
    });
    connect(m_picture, &CPictureFeature::toolButtonsReleased, this, [this] {
        if (m_toolBar == nullptr)
            return;
        for (int id : kToolButtons)
            m_toolBar->SetState(id, m_toolBar->GetState(id) & ~unsigned(TBSTATE_PRESSED));
    });
    connect(m_picture, &CPictureFeature::saved, this, [this](const QString& path) {
        m_saved = 1;
        // A picture saved into the library shows in the tree, once the tree lists it.
        if (m_library != nullptr && m_library->Root(0) != nullptr
            && QFileInfo(path).absoluteDir() == QDir(m_libraryFolder))
            ShowInTree(path);
    });
    connect(m_picture, &CPictureFeature::messageRequested, this,
            [this](const QString& text) { ShowMessage(text); });
}

void CMainDlg::OnSaveAs()
{
    m_picture->SetLibraryFolder(m_libraryFolder);
    m_picture->SaveAs(m_pView, this);
}
void CMainDlg::OnUndo() { m_picture->UndoRedo(m_pView, true); }
void CMainDlg::OnRedo() { m_picture->UndoRedo(m_pView, false); }
void CMainDlg::OnZoomIn() { m_picture->ZoomIn(m_pView); }
void CMainDlg::OnZoomOut() { m_picture->ZoomOut(m_pView); }
void CMainDlg::OnFitToWindow() { m_picture->FitToWindow(m_pView); }
void CMainDlg::OnFlipHorizontal() { m_picture->Run(m_pView, ImageCommand::Flip); }
void CMainDlg::OnFlipVertical() { m_picture->Run(m_pView, ImageCommand::Mirror); }
void CMainDlg::OnRotateClockwise() { m_picture->Run(m_pView, ImageCommand::Rotate90CW); }
void CMainDlg::OnRotateAntiClockwise() { m_picture->Run(m_pView, ImageCommand::Rotate90CCW); }
void CMainDlg::OnSharpen() { m_picture->Run(m_pView, ImageCommand::Sharpen); }
void CMainDlg::OnSmooth() { m_picture->Run(m_pView, ImageCommand::Smooth); }
void CMainDlg::OnEmboss() { m_picture->Run(m_pView, ImageCommand::Emboss); }
void CMainDlg::OnGrayscale() { m_picture->Run(m_pView, ImageCommand::GrayScale); }
void CMainDlg::OnInvert() { m_picture->Run(m_pView, ImageCommand::Invert); }

void CMainDlg::WireView()
{
    // The size text of the status bar follows the view from its loading on.
    connect(m_pView, &CImageView::sizeTextChanged, this,
            [](const QString& sizeText) { g_sizeText = sizeText; });
    connect(m_pView, &CImageView::zoomStepRequested, this, &CMainDlg::OnWheelZoom);
    connect(m_pView, &CImageView::toolHintChanged, this, [this](const QString& hint) {
        m_toolHint = hint;
        ShowPane3();
    });
    // The view's news about a measurement reach the window from the event loop, after the
    // mouse or key event that caused them.
    connect(m_pView, &CImageView::calibrated, this, &CMainDlg::StoreCalibration,
            Qt::QueuedConnection);
    connect(m_pView, &CImageView::measureEnded, this, &CMainDlg::OnMeasureEnd,
            Qt::QueuedConnection);
    // The window's key rule sees the view's keys first, as it does every other control's.
    m_pView->installEventFilter(this);
    m_toolHint.clear();
    ShowPane3();
}

void CMainDlg::OnWheelZoom(int step, QPoint anchor)
{
    // The zoom commands' own rule: only while they are available.
    const QAction* item = FindMenuItem(m_hImageMenu, ID_IMAGE_ZOOM_IN);
    if (item != nullptr && !item->isEnabled())
        return;
    if (step > 0)
        m_picture->ZoomIn(m_pView, anchor);
    else
        m_picture->ZoomOut(m_pView, anchor);
}

bool CMainDlg::ZoomKey(QKeyEvent* key)
{
    const Qt::KeyboardModifiers others =
        key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const int code = key->key();
    const bool in = code == Qt::Key_Plus || code == Qt::Key_Equal;
    const bool out = code == Qt::Key_Minus;
    if ((!in && !out) || others != Qt::NoModifier || m_pView == nullptr
        || !m_pView->HasPicture() || !m_pView->isVisible() || m_pView->IsCapturing())
        return false;
    if (!m_pView->underMouse() && !m_pView->hasFocus())
        return false;
    const QPoint cursor = m_pView->mapFromGlobal(QCursor::pos());
    const QPoint anchor = QRect(QPoint(0, 0), m_pView->ClientSize()).contains(cursor)
                              ? cursor
                              : m_pView->ClientCentre();
    OnWheelZoom(in ? 1 : -1, anchor);
    return true;
}

void CMainDlg::ShowPane3()
{
    if (m_statusBar == nullptr)
        return;
    // Another text there (a filter's busy text, an import's progress) stays.
    const QString shown = m_statusBar->Text(3);
    if (!shown.isEmpty() && shown != m_shownHint)
        return;
    m_statusBar->SetText(3, m_toolHint);
    m_shownHint = m_toolHint;
}

void CMainDlg::ShowMessage(const QString& text)
{
    CMessageDlg message(CMessageDlg::IDD_OK, this);
    message.m_text = text;
    message.DoModal();
}

// The main window's live camera: each camera command forwards to CCameraFeature; the feature's
// requests come back through the signals wired here, and its command states are applied to the
// menu and the toolbar.
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "camera/device_monitor_source.h"
#include "camera/ui/camera_feature.h"
#include "measure/ui/cimageview.h"
#include "playback/ui/video_frame.h"
#include "resources/ids.h"

#include <QAction>
#include <QFrame>
#include <QMenu>

// SetupCamera builds no camera feature when this returns null. Here it never does, since
// std::make_unique either returns an object or throws.
std::unique_ptr<CCameraSource> CMainDlg::NewCameraSource()
{
    return std::make_unique<CDeviceMonitorSource>();
}

// This accessor and the four below return null, or false for IsLive, until SetupCamera has built
// the feature and again after ReleaseCamera. Callers must check before using the result.
CCameraSource* CMainDlg::CameraSource() const
{
    return m_camera != nullptr ? m_camera->Source() : nullptr;
}

CLiveCamera* CMainDlg::LiveCamera() const
{
    return m_camera != nullptr ? m_camera->LiveCamera() : nullptr;
}

CLiveView* CMainDlg::LiveView() const
{
    return m_camera != nullptr ? m_camera->LiveView() : nullptr;
}

CCameraSizeList* CMainDlg::SizeList() const
{
    return m_camera != nullptr ? m_camera->SizeList() : nullptr;
}

bool CMainDlg::IsLive() const
{
    return m_camera != nullptr && m_camera->IsLive();
}

// Calling this a second time does nothing, so the feature is never replaced and its signals are
// never connected twice.
void CMainDlg::SetupCamera()
{
    if (m_camera != nullptr)
        return;
    std::unique_ptr<CCameraSource> source = NewCameraSource();
    if (source == nullptr)
        return;
    // The feature takes the source by move, so `source` is empty after this line.
    m_camera = new CCameraFeature(std::move(source), m_viewFrame, this);
    // Every change in the feature's command states comes back here and is applied to the menu and
    // the toolbar.
    connect(m_camera, &CCameraFeature::commandsChanged, this, &CMainDlg::UpdateCameraCommands);
    connect(m_camera, &CCameraFeature::liveViewStarting, this, [this] {
        // A clip that plays gives way to the live picture.
        if (m_videoFrame != nullptr && !m_videoFrame->isHidden()) {
            // Stopping the clip first and then calling ShowPictureMode shows the picture controls
            // again. It also re-enables the command set through EnableCommands, which ends in
            // UpdateCameraCommands.
            StopClip();
            ShowPictureMode();
        }
    });
    connect(m_camera, &CCameraFeature::liveViewShown, this, &CMainDlg::OnLiveViewShown);
    connect(m_camera, &CCameraFeature::paneTextRequested, this,
            [this](int pane, const QString& text) {
                if (m_statusBar != nullptr)
                    m_statusBar->SetText(pane, text);
            });
    connect(m_camera, &CCameraFeature::messageRequested, this,
            [this](const QString& text) { ShowMessage(text); });
    // A capture asked for by the feature takes the same path as the menu command: OnCommand emits
    // commandChosen and then runs the handler from the command table.
    connect(m_camera, &CCameraFeature::captureRequested, this,
            [this] { OnCommand(ID_FILE_CAPTURE); });
    connect(m_camera, &CCameraFeature::showInTreeRequested, this,
            [this](const QString& path) { ShowInTree(path); });
    connect(m_camera, &CCameraFeature::openPictureRequested, this,
            [this](const QString& path) { OpenPicture(path); });
    // Start runs only after every connection is made, so any signal the feature emits while
    // starting already reaches the window.
    m_camera->Start();
}

void CMainDlg::ReleaseCamera()
{
    // Once the pointer is nulled, the accessors return null, the On* commands do nothing and
    // SetupCamera may build a new feature.
    delete m_camera;
    m_camera = nullptr;
}

void CMainDlg::OnLiveViewShown(bool shown)
{
    // On entering the live view, the texts of panes 0 to 2 are saved and the picture view is
    // hidden. On leaving it, the view is shown and those texts are put back.
    if (shown) {
        if (m_statusBar != nullptr) {
            // Only the first three panes are kept. The import count in pane 3 is neither saved nor
            // restored, so an import's progress stays current across the live view.
            for (int pane = 0; pane < 3; ++pane)
                m_panesBeforeLive[static_cast<size_t>(pane)] = m_statusBar->Text(pane);
        }
        if (m_pView != nullptr)
            m_pView->hide();
        return;
    }
    if (m_pView != nullptr)
        m_pView->show();
    if (m_statusBar != nullptr) {
        for (int pane = 0; pane < 3; ++pane)
            m_statusBar->SetText(pane, m_panesBeforeLive[static_cast<size_t>(pane)]);
    }
    // The command set as it is outside the live view (an import that began meanwhile keeps it
    // greyed until its end).
    if (m_commandsEnabled)
        EnableCommands();
    else
        DisableCommands();
}

void CMainDlg::UpdateCameraCommands()
{
    // Without a feature, the default CommandStates are applied.
    const CCameraFeature::CommandStates states =
        m_camera != nullptr ? m_camera->Commands(m_commandsEnabled)
                            : CCameraFeature::CommandStates{};
    const std::array<QMenu*, 6> popups = {m_hFileMenu, m_hImageMenu, m_hColourMenu,
                                          m_hMeasureMenu, m_hLanguageMenu, m_hHelpMenu};
    // The item is checkable only while live, so outside the live view it shows no tick box at all.
    if (QAction* item = FindMenuItem(m_hFileMenu, ID_FILE_LIVE_CAMERA)) {
        // Ticked while the live view is shown; a plain item otherwise.
        item->setCheckable(states.live);
        item->setChecked(states.live);
        item->setEnabled(states.liveCamera);
    }
    for (int id : {ID_FILE_CAPTURE, ID_FILE_CAPTURE_MEASURE}) {
        if (QAction* item = FindMenuItem(m_hFileMenu, id))
            item->setEnabled(states.capture);
    }
    // Only while live is each command in kCommandSet re-enabled, and then only if commands are on
    // and KeptWhileLive accepts its id. With m_commandsEnabled false, even the kept commands stay
    // greyed. Outside the live view, the set keeps the state EnableCommands or DisableCommands
    // gave it.
    if (states.live) {
        for (int id : kCommandSet) {
            const bool enabled = m_commandsEnabled && CCameraFeature::KeptWhileLive(id);
            for (QMenu* popup : popups) {
                if (QAction* item = FindMenuItem(popup, id))
                    item->setEnabled(enabled);
            }
            if (m_toolBar != nullptr)
                m_toolBar->SetState(id, enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE);
        }
    }
    if (m_toolBar != nullptr) {
        // Worked states: liveCamera true and live true give ENABLED|CHECKED, liveCamera true and
        // live false give ENABLED, and liveCamera false gives INDETERMINATE whatever live is.
        m_toolBar->SetState(ID_FILE_LIVE_CAMERA,
                            states.liveCamera
                                ? TBSTATE_ENABLED | (states.live ? TBSTATE_CHECKED : 0u)
                                : unsigned(TBSTATE_INDETERMINATE));
        m_toolBar->SetState(ID_FILE_CAPTURE,
                            states.capture ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE);
        // The capture button is visible on the toolbar only while the live view is shown.
        if (QAction* capture = m_toolBar->Action(ID_FILE_CAPTURE))
            capture->setVisible(states.live);
    }
    // Fit to Window goes with the zoom commands.
    const QAction* zoomIn = FindMenuItem(m_hImageMenu, ID_IMAGE_ZOOM_IN);
    // This comes last, because the loop above may just have changed Zoom In.
    if (QAction* fit = FindMenuItem(m_hImageMenu, ID_IMAGE_FIT_WINDOW); fit && zoomIn)
        fit->setEnabled(zoomIn->isEnabled());
}

// This and the four commands below forward to the feature and do nothing when there is none.
void CMainDlg::PlaceLiveView()
{
    if (m_camera != nullptr)
        m_camera->PlaceLiveView();
}

void CMainDlg::StopLiveView()
{
    if (m_camera != nullptr)
        m_camera->StopLiveView();
}

void CMainDlg::OnLiveCamera()
{
    if (m_camera != nullptr)
        m_camera->ToggleLive();
}

// Both capture commands save into g_pictureDir.
void CMainDlg::OnCapture()
{
    if (m_camera != nullptr)
        m_camera->Capture(g_pictureDir);
}

void CMainDlg::OnCaptureMeasure()
{
    if (m_camera != nullptr)
        m_camera->CaptureAndMeasure(g_pictureDir);
}

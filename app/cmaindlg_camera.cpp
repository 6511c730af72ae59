// The main window's live camera: the devices watched from the start-up on, the live view in the
// place of the picture view with its size list and status panes, and the capture of its frames
// as the library's next numbered stills.
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "camera/camera_mode.h"
#include "camera/camera_source.h"
#include "camera/capture_still.h"
#include "camera/device_monitor_source.h"
#include "camera/live_camera.h"
#include "camera/ui/ccamerachoicedlg.h"
#include "camera/ui/ccamerasizelist.h"
#include "camera/ui/cliveview.h"
#include "library/ui/clibrarytree.h"
#include "measure/ui/cimageview.h"
#include "playback/ui/video_frame.h"
#include "resources/ids.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <iterator>

namespace {

// The size list's distance from the live view's top left corner.
constexpr int kSizeListMargin = 6;

// The commands of the command set that stay available in the live view (while the command set
// is): the library, the settings, the languages, the manual and Exit. The others work on the
// picture view's picture, which the live view covers.
constexpr int kLiveViewCommands[] = {
    ID_FILE_LOAD,        ID_FILE_OPEN_FOLDER,  ID_FILE_EXIT,          ID_MEASURE_SETTING,
    ID_LANGUAGE_ENGLISH, ID_LANGUAGE_JAPANESE, ID_LANGUAGE_CHINESE_S, ID_LANGUAGE_CHINESE_T,
    ID_HELP_CONTENTS,    ID_HELP_ABOUT,
};

QString CameraText(const QString& key, const char* english)
{
    return LookUpText(key, kTextCapacity, QString::fromUtf8(english));
}

// The English text of each reason the live camera reports, for a language file without it.
QString ReasonText(const QString& reasonKey)
{
    static const struct {
        const char* key;
        const char* english;
    } kReasons[] = {
        {"CameraBusy",
         "The camera is in use by another program. Close that program and try again."},
        {"CameraNoSize", "The camera offers no picture size this program can show."},
        {"CameraRemoved", "The camera was removed."},
        {"CameraFailed", "The camera is not working. Plug it in again and try again."},
    };
    // Any other reason is told as the general failure (the last entry).
    for (const auto& reason : kReasons) {
        if (reasonKey == QLatin1String(reason.key))
            return CameraText(reasonKey, reason.english);
    }
    const auto& failed = kReasons[std::size(kReasons) - 1];
    return CameraText(QString::fromLatin1(failed.key), failed.english);
}

}  // namespace

std::unique_ptr<CCameraSource> CMainDlg::NewCameraSource()
{
    return std::make_unique<CDeviceMonitorSource>();
}

bool CMainDlg::IsLive() const
{
    return m_liveCamera != nullptr && m_liveView != nullptr && !m_liveView->isHidden();
}

void CMainDlg::SetupCamera()
{
    if (m_cameraSource != nullptr)
        return;
    std::unique_ptr<CCameraSource> source = NewCameraSource();
    if (source == nullptr)
        return;
    m_cameraSource = source.release();
    m_cameraSource->setParent(this);
    connect(m_cameraSource, &CCameraSource::DeviceAdded, this, &CMainDlg::UpdateCameraCommands);
    connect(m_cameraSource, &CCameraSource::DeviceRemoved, this,
            &CMainDlg::UpdateCameraCommands);
    m_liveCamera = new CLiveCamera(*m_cameraSource, this);
    connect(m_liveCamera, &CLiveCamera::FrameReady, this, &CMainDlg::OnLiveFrame);
    connect(m_liveCamera, &CLiveCamera::Lost, this, &CMainDlg::OnLiveLost);

    m_liveView = new CLiveView(m_client);
    m_liveView->hide();
    connect(m_liveView, &CLiveView::captureRequested, this,
            [this] { OnCommand(ID_FILE_CAPTURE); });
    m_sizeList = new CCameraSizeList(m_liveView);
    m_sizeList->move(kSizeListMargin, kSizeListMargin);
    m_sizeList->setToolTip(CameraText(QStringLiteral("CameraSize"), "Picture size"));
    connect(m_sizeList, &CCameraSizeList::modeChosen, this, &CMainDlg::OnCameraModeChosen);

    m_cameraSource->Start();
    UpdateCameraCommands();
}

void CMainDlg::ReleaseCamera()
{
    // The camera reads from the source: it goes first.
    if (m_liveCamera != nullptr)
        m_liveCamera->Stop();
    delete m_liveCamera;
    m_liveCamera = nullptr;
    if (m_cameraSource != nullptr)
        m_cameraSource->Stop();
    delete m_cameraSource;
    m_cameraSource = nullptr;
    delete m_liveView;
    m_liveView = nullptr;
    m_sizeList = nullptr;
}

void CMainDlg::UpdateCameraCommands()
{
    const bool live = IsLive();
    const bool present = m_cameraSource != nullptr && !m_cameraSource->Devices().empty();
    // Live Camera also ends the live view, so it stays available there.
    const bool liveEnabled = live || (present && m_commandsEnabled);
    const std::array<QMenu*, 6> popups = {m_hFileMenu, m_hImageMenu, m_hColourMenu,
                                          m_hMeasureMenu, m_hLanguageMenu, m_hHelpMenu};
    if (QAction* item = FindMenuItem(m_hFileMenu, ID_FILE_LIVE_CAMERA)) {
        // Ticked while the live view is shown; a plain item otherwise.
        item->setCheckable(live);
        item->setChecked(live);
        item->setEnabled(liveEnabled);
    }
    for (int id : {ID_FILE_CAPTURE, ID_FILE_CAPTURE_MEASURE}) {
        if (QAction* item = FindMenuItem(m_hFileMenu, id))
            item->setEnabled(live);
    }
    if (live) {
        for (int id : kCommandSet) {
            const bool enabled =
                m_commandsEnabled && std::find(std::begin(kLiveViewCommands),
                                               std::end(kLiveViewCommands), id)
                                         != std::end(kLiveViewCommands);
            for (QMenu* popup : popups) {
                if (QAction* item = FindMenuItem(popup, id))
                    item->setEnabled(enabled);
            }
            if (m_toolBar != nullptr)
                m_toolBar->SetState(id, enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE);
        }
    }
    if (m_toolBar != nullptr) {
        m_toolBar->SetState(ID_FILE_LIVE_CAMERA,
                            liveEnabled ? TBSTATE_ENABLED | (live ? TBSTATE_CHECKED : 0u)
                                        : unsigned(TBSTATE_INDETERMINATE));
        m_toolBar->SetState(ID_FILE_CAPTURE, live ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE);
        if (QAction* capture = m_toolBar->Action(ID_FILE_CAPTURE))
            capture->setVisible(live);
    }
    // Fit to Window goes with the zoom commands.
    const QAction* zoomIn = FindMenuItem(m_hImageMenu, ID_IMAGE_ZOOM_IN);
    if (QAction* fit = FindMenuItem(m_hImageMenu, ID_IMAGE_FIT_WINDOW); fit && zoomIn)
        fit->setEnabled(zoomIn->isEnabled());
}

void CMainDlg::OnLiveCamera()
{
    if (IsLive()) {
        StopLiveView();
        return;
    }
    if (m_liveCamera == nullptr)
        return;
    CameraDevice device;
    if (!ChooseCamera(device))
        return;
    const std::optional<CameraMode> mode = BestMode(device.modes);
    if (!mode) {
        ShowMessage(ReasonText(QStringLiteral("CameraNoSize")));
        return;
    }
    StartLiveView(device, *mode);
}

bool CMainDlg::ChooseCamera(CameraDevice& device)
{
    const std::vector<CameraDevice> devices = m_cameraSource->Devices();
    if (devices.empty())
        return false;
    if (devices.size() == 1) {
        device = devices.front();
        return true;
    }
    // Cameras are remembered by name: a device node may change when a camera is plugged in
    // again.
    const QString last = ReadLastCamera();
    QStringList names;
    int lastIndex = -1;
    for (size_t i = 0; i < devices.size(); ++i) {
        names << devices[i].name;
        if (lastIndex < 0 && !last.isEmpty() && devices[i].name == last)
            lastIndex = static_cast<int>(i);
    }
    if (lastIndex >= 0) {
        device = devices[static_cast<size_t>(lastIndex)];
        return true;
    }
    CCameraChoiceDlg choice(names, 0, this);
    if (choice.exec() != QDialog::Accepted || choice.Chosen() < 0)
        return false;
    // The devices may have changed while the dialog was up.
    const std::vector<CameraDevice> now = m_cameraSource->Devices();
    const CameraDevice& chosen = devices[static_cast<size_t>(choice.Chosen())];
    for (const CameraDevice& present : now) {
        if (present.id == chosen.id) {
            device = present;
            return true;
        }
    }
    return false;
}

bool CMainDlg::StartLiveView(const CameraDevice& device, const CameraMode& mode)
{
    const bool wasLive = IsLive();
    // A clip that plays gives way to the live picture.
    if (!wasLive && m_videoFrame != nullptr && !m_videoFrame->isHidden()) {
        StopClip();
        ShowPictureMode();
    }
    QString reason;
    if (!m_liveCamera->Start(device, mode, &reason)) {
        if (wasLive)
            StopLiveView();
        ShowMessage(ReasonText(reason));
        return false;
    }
    WriteLastCamera(device.name);
    if (!wasLive) {
        if (m_statusBar != nullptr) {
            for (int pane = 0; pane < 3; ++pane)
                m_panesBeforeLive[static_cast<size_t>(pane)] = m_statusBar->Text(pane);
        }
        PlaceLiveView();
        if (m_pView != nullptr)
            m_pView->hide();
        m_liveView->SetFrame(m_liveCamera->LatestFrame());
        m_liveView->show();
        m_liveView->raise();
        m_liveView->setFocus();
    }
    m_sizeList->SetModes(device.modes, mode);
    if (m_statusBar != nullptr) {
        m_statusBar->SetText(0, device.name);
        m_statusBar->SetText(1, ModeSizeText(mode));
        m_statusBar->SetText(2, ModeRateText(mode));
    }
    UpdateCameraCommands();
    return true;
}

void CMainDlg::StopLiveView()
{
    if (!IsLive())
        return;
    m_liveCamera->Stop();
    m_liveView->hide();
    m_liveView->SetFrame(QImage());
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

void CMainDlg::PlaceLiveView()
{
    if (m_liveView != nullptr && m_viewFrame != nullptr)
        m_liveView->setGeometry(m_viewFrame->geometry());
}

void CMainDlg::OnLiveFrame()
{
    if (IsLive())
        m_liveView->SetFrame(m_liveCamera->LatestFrame());
}

void CMainDlg::OnLiveLost(const QString& reasonKey)
{
    StopLiveView();
    if (m_statusBar != nullptr)
        m_statusBar->SetText(0, ReasonText(reasonKey));
}

void CMainDlg::OnCameraModeChosen(const CameraMode& mode)
{
    if (IsLive())
        StartLiveView(m_liveCamera->Device(), mode);
}

QString CMainDlg::CaptureFrame()
{
    if (!IsLive())
        return {};
    QString path;
    switch (CaptureStill(m_liveCamera->LatestFrame(), g_pictureDir, &path)) {
    case CaptureResult::Saved:
        break;
    case CaptureResult::NumbersUsedUp:
        ShowMessage(CameraText(QStringLiteral("CaptureNumbersUsedUp"),
                               "No picture number is left: DSCI9999.JPG exists. Move pictures "
                               "out of the library folder to capture again."));
        return {};
    case CaptureResult::SaveFailed:
        ShowMessage(CameraText(QStringLiteral("Save failed"), "Save failed"));
        return {};
    }
    // The tree shows the new still selected, and the thumbnail with it.
    ShowInTree(path);
    return path;
}

void CMainDlg::OnCapture()
{
    CaptureFrame();
    if (IsLive())
        m_liveView->setFocus();
}

void CMainDlg::OnCaptureMeasure()
{
    const QString path = CaptureFrame();
    if (path.isEmpty())
        return;
    StopLiveView();
    OpenPicture(path);
}

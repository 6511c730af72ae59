/*
 * Ties the camera source, the live camera and the live view widgets to the program's commands and
 * messages. The constructor takes the source, creates the live camera on it and a hidden live view
 * with a size list laid over the given area. It also connects device and frame signals so that
 * command states are refreshed and frames are shown. ToggleLive picks a camera and its best mode,
 * and camera loss, mode changes and captures all route through StartLiveView and StopLiveView.
 * Results leave this code only as emitted requests for messages, pane text, tree selection and
 * opening a picture.
 */
#include "camera/ui/camera_feature.h"

#include "camera/camera_mode.h"
#include "camera/camera_source.h"
#include "camera/capture_still.h"
#include "camera/live_camera.h"
#include "camera/ui/ccamerachoicedlg.h"
#include "camera/ui/ccamerasizelist.h"
#include "camera/ui/cliveview.h"
#include "resources/ids.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// The size list's distance from the live view's top left corner.
constexpr int kSizeListMargin = 6;

// Command ids kept available while the live view is shown; KeptWhileLive answers from this table.
constexpr int kLiveViewCommands[] = {
    ID_FILE_LOAD,        ID_FILE_OPEN_FOLDER,  ID_FILE_EXIT,          ID_MEASURE_SETTING,
    ID_LANGUAGE_ENGLISH, ID_LANGUAGE_JAPANESE, ID_LANGUAGE_CHINESE_S, ID_LANGUAGE_CHINESE_T,
    ID_HELP_CONTENTS,    ID_HELP_ABOUT,
};

QString CameraText(const QString& key, const char* english)
{
    // The key is looked up in the language file, with the English text as fallback.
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
        // An exact key such as "CameraBusy" finds its entry; an unknown key finds none and falls
        // through to the last entry's text.
        if (reasonKey == QLatin1String(reason.key))
            return CameraText(reasonKey, reason.english);
    }
    const auto& failed = kReasons[std::size(kReasons) - 1];
    return CameraText(QString::fromLatin1(failed.key), failed.english);
}

}  // namespace

CCameraFeature::CCameraFeature(std::unique_ptr<CCameraSource> source, QWidget* area,
                               QObject* parent)
    : QObject(parent), m_area(area), m_source(source.release())
{
    m_source->setParent(this);
    connect(m_source, &CCameraSource::DeviceAdded, this, &CCameraFeature::commandsChanged);
    connect(m_source, &CCameraSource::DeviceRemoved, this, &CCameraFeature::commandsChanged);
    m_liveCamera = new CLiveCamera(*m_source, this);
    connect(m_liveCamera, &CLiveCamera::FrameReady, this, &CCameraFeature::OnLiveFrame);
    connect(m_liveCamera, &CLiveCamera::Lost, this, &CCameraFeature::OnLiveLost);

    // A sibling of the area, not a child of this object, placed over it by PlaceLiveView and
    // hidden until a live view starts.
    m_liveView = new CLiveView(area != nullptr ? area->parentWidget() : nullptr);
    m_liveView->hide();
    // The view may be destroyed with its parent widget; the pointers are then cleared, the size
    // list going with it as its child.
    connect(m_liveView, &QObject::destroyed, this, [this] {
        m_liveView = nullptr;
        m_sizeList = nullptr;
    });
    connect(m_liveView, &CLiveView::captureRequested, this, &CCameraFeature::captureRequested);
    m_sizeList = new CCameraSizeList(m_liveView);
    m_sizeList->move(kSizeListMargin, kSizeListMargin);
    m_sizeList->setToolTip(CameraText(QStringLiteral("CameraSize"), "Picture size"));
    connect(m_sizeList, &CCameraSizeList::modeChosen, this, &CCameraFeature::OnModeChosen);
    PlaceLiveView();
}

CCameraFeature::~CCameraFeature()
{
    // The camera reads from the source: it goes first.
    m_liveCamera->Stop();
    delete m_liveCamera;
    m_liveCamera = nullptr;
    m_source->Stop();
    delete m_source;
    m_source = nullptr;
    // Deleting the view fires its destroyed handler, which clears m_liveView; the size list is
    // deleted with it.
    delete m_liveView;
    m_sizeList = nullptr;
}

void CCameraFeature::Start()
{
    // commandsChanged follows whatever Start did, so the commands reflect the devices now listed.
    m_source->Start();
    emit commandsChanged();
}

bool CCameraFeature::IsLive() const
{
    return m_liveView != nullptr && !m_liveView->isHidden();
}

CCameraFeature::CommandStates CCameraFeature::Commands(bool commandSetEnabled) const
{
    CommandStates states;
    states.live = IsLive();
    const bool present = !m_source->Devices().empty();
    // Live Camera also ends the live view, so it stays available there.
    states.liveCamera = states.live || (present && commandSetEnabled);
    states.capture = states.live;
    return states;
}

bool CCameraFeature::KeptWhileLive(int commandId)
{
    return std::find(std::begin(kLiveViewCommands), std::end(kLiveViewCommands), commandId)
           != std::end(kLiveViewCommands);
}

void CCameraFeature::ToggleLive()
{
    if (IsLive()) {
        StopLiveView();
        return;
    }
    CameraDevice device;
    if (!ChooseCamera(device))
        return;
    // A device with no usable mode is reported as "CameraNoSize" without being opened.
    const std::optional<CameraMode> mode = BestMode(device.modes);
    if (!mode) {
        emit messageRequested(ReasonText(QStringLiteral("CameraNoSize")));
        return;
    }
    StartLiveView(device, *mode);
}

bool CCameraFeature::ChooseCamera(CameraDevice& device)
{
    const std::vector<CameraDevice> devices = m_source->Devices();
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
        // The first device whose name matches the remembered one is taken and the dialog is
        // skipped.
        if (lastIndex < 0 && !last.isEmpty() && devices[i].name == last)
            lastIndex = static_cast<int>(i);
    }
    if (lastIndex >= 0) {
        device = devices[static_cast<size_t>(lastIndex)];
        return true;
    }
    // The dialog lists the names with the first one preselected; cancelling or a negative choice
    // ends with nothing chosen.
    CCameraChoiceDlg choice(names, 0, m_area != nullptr ? m_area->window() : nullptr);
    if (choice.exec() != QDialog::Accepted || choice.Chosen() < 0)
        return false;
    // The devices may have changed while the dialog was up.
    const std::vector<CameraDevice> now = m_source->Devices();
    // The index refers to the list shown, so the choice is looked up again by id in the current
    // list; a camera that went away meanwhile gives false.
    const CameraDevice& chosen = devices[static_cast<size_t>(choice.Chosen())];
    for (const CameraDevice& present : now) {
        if (present.id == chosen.id) {
            device = present;
            return true;
        }
    }
    return false;
}

bool CCameraFeature::StartLiveView(const CameraDevice& device, const CameraMode& mode)
{
    const bool wasLive = IsLive();
    if (!wasLive)
        emit liveViewStarting();
    QString reason;
    // Start stops the running pipeline first, so a failed mode change also hides the shown view.
    if (!m_liveCamera->Start(device, mode, &reason)) {
        if (wasLive)
            StopLiveView();
        emit messageRequested(ReasonText(reason));
        return false;
    }
    // Remembered by name, the way ChooseCamera looks cameras up.
    WriteLastCamera(device.name);
    if (!wasLive) {
        PlaceLiveView();
        emit liveViewShown(true);
        // Start succeeds only after a first frame, so the view shows it before becoming visible.
        m_liveView->SetFrame(m_liveCamera->LatestFrame());
        m_liveView->show();
        m_liveView->raise();
        m_liveView->setFocus();
    }
    m_sizeList->SetModes(device.modes, mode);
    // Panes 0, 1 and 2 get the camera name and the mode's size and rate texts.
    emit paneTextRequested(0, device.name);
    emit paneTextRequested(1, ModeSizeText(mode));
    emit paneTextRequested(2, ModeRateText(mode));
    emit commandsChanged();
    return true;
}

void CCameraFeature::StopLiveView()
{
    if (!IsLive())
        return;
    m_liveCamera->Stop();
    m_liveView->hide();
    // Cleared so the next live view does not open with an old picture.
    m_liveView->SetFrame(QImage());
    emit liveViewShown(false);
}

void CCameraFeature::PlaceLiveView()
{
    if (m_liveView != nullptr && m_area != nullptr)
        m_liveView->setGeometry(m_area->geometry());
}

void CCameraFeature::OnLiveFrame()
{
    if (IsLive())
        m_liveView->SetFrame(m_liveCamera->LatestFrame());
}

void CCameraFeature::OnLiveLost(const QString& reasonKey)
{
    // The pipeline is already stopped when Lost arrives; the reason goes to pane 0, not to a
    // message.
    StopLiveView();
    emit paneTextRequested(0, ReasonText(reasonKey));
}

void CCameraFeature::OnModeChosen(const CameraMode& mode)
{
    // Restarts the same device at the new mode; the view stays shown.
    if (IsLive())
        StartLiveView(m_liveCamera->Device(), mode);
}

QString CCameraFeature::CaptureFrame(const QString& folder)
{
    if (!IsLive())
        return {};
    QString path;
    // Only Saved leaves the switch to the tree request and returns the path; each failure emits
    // its message and returns an empty path.
    switch (CaptureStill(m_liveCamera->LatestFrame(), folder, &path)) {
    case CaptureResult::Saved:
        break;
    case CaptureResult::NumbersUsedUp:
        emit messageRequested(
            CameraText(QStringLiteral("CaptureNumbersUsedUp"),
                       "No picture number is left: DSCI9999.JPG exists. Move pictures out of "
                       "the library folder to capture again."));
        return {};
    case CaptureResult::SaveFailed:
        emit messageRequested(CameraText(QStringLiteral("Save failed"), "Save failed"));
        return {};
    }
    // The tree shows the new still selected, and the thumbnail with it.
    emit showInTreeRequested(path);
    return path;
}

void CCameraFeature::Capture(const QString& folder)
{
    CaptureFrame(folder);
    if (IsLive())
        m_liveView->setFocus();
}

void CCameraFeature::CaptureAndMeasure(const QString& folder)
{
    const QString path = CaptureFrame(folder);
    // An empty path means nothing was captured, and the live view stays up.
    if (path.isEmpty())
        return;
    StopLiveView();
    emit openPictureRequested(path);
}

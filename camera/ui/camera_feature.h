// The live camera of the main window: the devices watched from the start-up on, the live view
// over the picture area with its size list, the capture of its frames as the library's next
// numbered stills, and which camera commands can be chosen. It tells the window through signals
// what to change in its status panes, picture view, tree and command states; every member runs
// on the user-interface thread.
#pragma once

#include "camera/camera_device.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CCameraSizeList;
class CCameraSource;
class CLiveCamera;
class CLiveView;
class QWidget;

class CCameraFeature : public QObject {
    Q_OBJECT
public:
    // What the window's camera commands show.
    struct CommandStates {
        bool live = false;        // the live view is shown: Live Camera ticked, Capture listed
        bool liveCamera = false;  // Live Camera can be chosen
        bool capture = false;     // Capture and Capture and measure can be chosen
    };

    // source: the devices (owned from now on); area: the widget whose place the live view takes
    // (the picture view's frame), which outlives this. The live view is made hidden beside it.
    CCameraFeature(std::unique_ptr<CCameraSource> source, QWidget* area,
                   QObject* parent = nullptr);
    // Stops the pipeline, then the source, and deletes the live view.
    ~CCameraFeature() override;

    // Begins watching for devices.
    void Start();

    // Live Camera: ends the live view when it is shown; otherwise chooses the device, takes its
    // best mode and starts the live view, or says why it cannot.
    void ToggleLive();
    // Stops the pipeline, frees the device and gives the picture area back; nothing when the
    // live view is off.
    void StopLiveView();
    // Saves the live frame into folder as its next numbered still; the tree is asked to show it.
    // The live view keeps the focus.
    void Capture(const QString& folder);
    // Captures into folder, leaves the live view and asks for the still to be opened.
    void CaptureAndMeasure(const QString& folder);
    // The live view takes the area's place again (after the area was moved or resized).
    void PlaceLiveView();

    // The states of the camera commands now; commandSetEnabled: whether the window's command
    // set is available (no clip, no import).
    CommandStates Commands(bool commandSetEnabled) const;
    // Whether command commandId of the window's command set stays available while the live view
    // is shown: the library, the settings, the languages, the manual and Exit. The others work
    // on the picture view's picture, which the live view covers.
    static bool KeptWhileLive(int commandId);

    // True while the live view is shown in the place of the picture view.
    bool IsLive() const;
    CCameraSource* Source() const { return m_source; }
    CLiveCamera* LiveCamera() const { return m_liveCamera; }
    CLiveView* LiveView() const { return m_liveView; }
    CCameraSizeList* SizeList() const { return m_sizeList; }

signals:
    // The camera commands' states changed (devices, the live view); see Commands.
    void commandsChanged();
    // The live view is about to take the picture area: a clip shown gives way to it.
    void liveViewStarting();
    // The live view took the picture area (the picture view is to hide, the status panes to be
    // kept for its end) or gave it back (the picture view and the panes as they were, the
    // command set as it is outside the live view).
    void liveViewShown(bool shown);
    // Show text in status pane pane.
    void paneTextRequested(int pane, const QString& text);
    // Show text in the message dialog with OK only.
    void messageRequested(const QString& text);
    // Space in the live view: the Capture command.
    void captureRequested();
    // List the library again with the still at path selected.
    void showInTreeRequested(const QString& path);
    // Open the picture at path in the picture view.
    void openPictureRequested(const QString& path);

private:
    // The device for the live view: the only one, the one last used, or the user's choice;
    // false when there is none or the user cancelled.
    bool ChooseCamera(CameraDevice& device);
    // Runs device at mode in the live view; a message tells why it cannot.
    bool StartLiveView(const CameraDevice& device, const CameraMode& mode);
    // Captures the live frame into folder; the saved still's path, empty after a message.
    QString CaptureFrame(const QString& folder);
    void OnLiveFrame();
    void OnLiveLost(const QString& reasonKey);
    void OnModeChosen(const CameraMode& mode);

    QPointer<QWidget> m_area;
    // The source goes after the camera, which reads from it.
    CCameraSource* m_source = nullptr;
    CLiveCamera* m_liveCamera = nullptr;
    // Owned here, though a child of the area's parent; null once that parent deleted it.
    CLiveView* m_liveView = nullptr;
    CCameraSizeList* m_sizeList = nullptr;
};

// The main window: a maximised dialog holding the library tree, the picture view or the clip
// player, the toolbar, the menu and the status bar. It owns the features and wires them
// together; each handler is a short forward to the feature that does the work.
//
// How a command travels: the menu table (resources/menu_table.h) and the toolbar tables name
// the ids; Commands() (app/command_table.cpp) pairs each id with its handler, and at start-up
// each menu item's and toolbar button's QAction and each player button is connected to that
// handler (menu items queued, after the menu has closed). OnCommand(id) runs the same handler
// from code. Controls (tree, scale edit, slider, toolbar tooltips) are connected to their
// handlers with the signal's own arguments.
// How a message travels: a feature emits a Qt signal named after it (the view's measureEnded()
// and calibrated(), the player controls' playerEvent()), connected to the handler here
// (OnMeasureEnd, StoreCalibration, OnPlayerEvent). The view's news waits for the event loop,
// so that the mouse or key event that caused it ends first, and news from another thread
// crosses to this one: both come through queued connections. The window tells the view of an
// import by calling SetCopying.
#pragma once

#include "app/command_table.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class CCalibrationControls;
class CCameraFeature;
class CCameraSizeList;
class CCameraSource;
class CCardImport;
struct CopyReport;
class CImageView;
class CLiveCamera;
class CLiveView;
class CLibraryTree;
class CPictureFeature;
class CPlayerControls;
class CPicture;
class CStatusBar;
class CThumbnailBox;
class CToolBar;
class CVideoFrame;
class CVolumeWatcher;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QTimer;
class QTreeWidget;
struct ToolTipRequest;

class CMainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Initialises the window and runs it until it is closed; the dialog's result.
    int DoModal();
    // Start-up: toolbar, maximised window, controls, view, SetupWindow, status bar. False when
    // the toolbar cannot be made; nothing further is then initialised.
    bool OnInitDialog();
    void SetupWindow();

    // Runs the command of id (a menu item, toolbar button or player button) as choosing it
    // does; false when no command has that id.
    bool OnCommand(int id);

    // Display modes and the command set.
    void ShowPictureMode();
    void ShowVideoMode();
    void EnableCommands();
    void DisableCommands();

    // The menu: load it from its table, release it, rebuild it with the language texts.
    void LoadMenus();
    void DestroyMenus();
    void ApplyMenuTexts();

    // The file the status panes and the picture commands refer to (a picture, a clip or a
    // folder of the library); the library tree and the opening of a picture set it.
    void SetCurrentPath(const QString& path) { m_currentPath = path; }
    // Opens the picture at path as a double click in the library tree does (with its
    // unsaved-measurements question and messages), after bringing the window to the front: the
    // entry of a file named on the command line or handed over by a later start.
    void OpenFromCommandLine(const QString& path);
    // Opens the clip at path in video mode, paused at its first picture, with its first frame
    // as the thumbnail (the library tree's double click).
    void OpenClip(const QString& path);

    // Rewrites status panes 0 to 2 from the current path, g_sizeText and g_zoom.
    void UpdateStatusPanes();

    // Opens the picture file at path in a new view, as a double click in the library does:
    // asks before unsaved measurements are dropped, shows its thumbnail, looks up the
    // calibration stored for its number and rewrites the status panes.
    void OpenPicture(const QString& path);

    // The client area below the menu, in which every control is placed.
    QWidget* ClientArea() const { return m_client; }
    // The main window's own widget of control id, or nullptr.
    QWidget* Control(int id) const;

    // Read-only views of the window's state, for the features' wiring and for tests.
    CImageView* View() const { return m_pView; }
    CToolBar* ToolBar() const { return m_toolBar; }
    CStatusBar* StatusBar() const { return m_statusBar; }
    QMenuBar* MenuBar() const { return m_hMenu; }
    // Pop-up 0 to 5 of the menu (File, Image, Colour, Measurement, Language, Help), or nullptr.
    QMenu* Popup(int index) const;
    const QIcon& Icon() const { return m_hIcon; }
    const QString& CurrentPath() const { return m_currentPath; }
    const QString& HelpPath() const { return m_helpPath; }
    const QString& LibraryFolder() const { return m_libraryFolder; }
    const QString& CalibKey() const { return m_calibKey; }
    uint32_t LangId() const { return m_langId; }
    uint32_t SubLangId() const { return m_subLangId; }
    int PictureNumber() const { return m_pictureNumber; }
    int Saved() const { return m_saved; }
    // The library tree (control 1000) and the thumbnail box (control 1001); null before the
    // start-up made the controls.
    CLibraryTree* Tree() const { return m_library; }
    CCalibrationControls* Calibration() const { return m_calibration; }
    CThumbnailBox* Thumbnail() const { return m_thumbnail; }
    // The clip playback: player, position timer, slider and first frame (created at start-up).
    CPlayerControls* Playback() const { return m_playback.get(); }
    // The camera card import; null before the start-up and after the close.
    const CCardImport* Import() const { return m_import; }
    // The picture commands (Save As, zoom, image commands, undo and redo).
    CPictureFeature* Picture() const { return m_picture; }
    // The live camera's feature (camera/ui/camera_feature.h): the devices, the running pipeline,
    // the live view over control 1002 and its size list; null before the start-up and after the
    // close.
    CCameraSource* CameraSource() const;
    CLiveCamera* LiveCamera() const;
    CLiveView* LiveView() const;
    CCameraSizeList* SizeList() const;
    // True while the live view is shown in the place of the picture view.
    bool IsLive() const;

protected:
    // The picture view of the start-up; a derived window may supply its own.
    virtual CImageView* NewView();
    // The watcher of mounted volumes that starts the camera imports: the system's mount table
    // by default; a derived window may supply its own.
    virtual std::unique_ptr<CVolumeWatcher> NewVolumeWatcher();
    // The source of the video capture devices: the system's device monitor by default; a
    // derived window may supply its own.
    virtual std::unique_ptr<CCameraSource> NewCameraSource();

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape cancels the measurement in progress and Return is swallowed; neither closes the
    // window.
    void keyPressEvent(QKeyEvent* event) override;
    // The window is dismissed only by its close sequence (close button, Exit), never by a key.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A command was chosen (a menu item, a toolbar button, a player button or OnCommand); its
    // handler runs right after.
    void commandChosen(int id);

private:
    // Every command id with its handler.
    static std::span<const CommandHandler> Commands();
    // Announces command and runs its handler.
    void RunCommand(const CommandHandler& command);
    // Connects the actions of the menu items to their handlers (after each rebuild of the menu).
    void ConnectMenuCommands();

    // Start-up pieces.
    void CreateControls();
    bool CreateToolBar();
    void CreateStatusBar();
    void CreatePlayerButtons();
    void WireControls();
    // Places the controls of ids for the current client size; the view follows control 1002.
    void PlaceControls(std::span<const int> ids);
    // Places the menu bar and the client area, and in it the toolbar, status bar and controls.
    void LayoutFrame();
    void OnSize();
    // Maximised = the work area of the window's screen: the desktop's panels stay visible.
    void FitToWorkArea();
    // The window's key rule: true when the key was consumed (Escape, Return, Enter).
    bool PreTranslateMessage(QKeyEvent* event);
    void RunLanguageCommand(int commandId);
    // Releases everything the close sequence releases (each only when present).
    void ReleaseWindowObjects();

    // Handlers of this window's own commands and controls.
    void OnExit();
    void OnAbout();
    void OnHelp();
    void OnLanguageEnglish();
    void OnLanguageJapanese();
    void OnLanguageChineseS();
    void OnLanguageChineseT();
    void OnLanguageKorean();
    void OnLanguageRussian();
    void OnLanguageSpanish();
    // A toolbar button's tooltip is about to show: its text by the button's command id.
    void OnToolTipText(ToolTipRequest* request);
    void OnMeasureEnd();
    void OnClose();

    // Handlers whose work belongs to a feature, grouped by the feature's file
    // (app/cmaindlg_<feature>.cpp), each a forward to the feature.
    // library: tree, thumbnail, folders.
    void OnLoad();
    void OnOpenFolder();
    void OnTreeSelChanged();
    void OnTreeDblClk();
    void OnTreeRClick();
    // Return in the tree: the selected picture or clip opens as by a double click.
    void OnTreeReturn();
    void WireLibrary();
    // The calibration stored for the current picture's number, into edit 1006.
    void LookUpCalibration();
    // Lists the library again and selects the picture at path when it is listed (its
    // thumbnail shows).
    void ShowInTree(const QString& path);
    // Before measurements not saved yet would be lost (another picture, a clip, the window's
    // close): asks whether to save the changes to the shown picture, naming its file. OK runs
    // Save As; Cancel drops the measurements. True when the caller may go on: nothing to
    // save, Cancel, or a save that succeeded when goOnAfterSave is true.
    bool SaveChangesFirst(bool goOnAfterSave);
    // picture: view, Save As, zoom, undo and redo, image commands.
    // Makes the picture feature and wires its requests to the toolbar, status bar and flags.
    void WirePicture();
    // Shows text in the message dialog with OK only (template 200).
    void ShowMessage(const QString& text);
    void OnSaveAs();
    void OnUndo();
    void OnRedo();
    void OnZoomIn();
    void OnZoomOut();
    void OnFitToWindow();
    // Connects a new picture view to the window: its size text, its zoom requests, its tool
    // hint and the window's key rule.
    void WireView();
    // Ctrl+wheel over the picture: one zoom level in or out around window point anchor.
    void OnWheelZoom(int step, QPoint anchor);
    // + and - (without Ctrl) zoom while the mouse is over the picture: true when key was one.
    bool ZoomKey(QKeyEvent* key);
    // Status pane 3 shows what the selected tool waits for while no other text is there.
    void ShowPane3();
    void OnFlipHorizontal();
    void OnFlipVertical();
    void OnRotateClockwise();
    void OnRotateAntiClockwise();
    void OnSharpen();
    void OnSmooth();
    void OnEmboss();
    void OnGrayscale();
    void OnInvert();
    // dialogs: threshold, histogram, settings.
    void OnThreshold();
    void OnHistogram();
    void OnSetting();
    // measure: calibration and the ten tools.
    void WireMeasure();
    // Before every tool command: the calibration factor of edit 1006 or the magnification of
    // edit 1004 comes into force; 0 (and a message) when there is neither.
    int ToolPrecondition();
    void OnMeasureCalibration();
    // Releases the ten tool buttons of the toolbar.
    void ReleaseToolButtons();
    // A tool command: resets the tool state, checks ToolPrecondition, releases the tool buttons,
    // presses the command's and selects its tool.
    void RunToolCommand(int commandId);
    void OnClearCalibration();
    void OnScaleEditChange();
    // The view's calibrated(): the new factor is stored for the picture's number and shown.
    void StoreCalibration();
    void OnMeasureLine();
    void OnMeasureContinuousLine();
    void OnMeasureDotLine();
    void OnMeasureRadiusCircle();
    void OnMeasureDiameterCircle();
    void OnMeasureThreePointCircle();
    void OnMeasureArc();
    void OnMeasurePolygon();
    void OnMeasureThreePointAngle();
    void OnMeasureFourPointAngle();
    // import: the camera card (app/cmaindlg_import.cpp).
    // Makes the import and the volume watcher (the end of the start-up); releases them at close.
    void SetupImport();
    void ReleaseImport();
    // A removable volume was mounted at root: its import starts half a second later.
    void OnVolumeArrived(const QString& root);
    // Any volume was unmounted: the running import's bookkeeping ends; the copy of that volume
    // stops after its current file, or is dropped when it waits its turn.
    void OnVolumeRemoved(const QString& root);
    void StartCopy(const QString& cardFolder);
    void FinishCopy();
    // The window's part of the end of an import and of its file count.
    void OnCopyFinished();
    void OnCopyProgress(int done, int total);
    // A copy thread ended: what it did goes to status pane 3 (with a message when a file was
    // missed), and the tree is rebuilt unless the end of the import did it already.
    void OnCopyWorkerEnded(const CopyReport& report, bool importEnded);
    // playback: the clip player.
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnFirst();
    void OnBack();
    void OnForward();
    void OnLast();
    // The slider's action (a QAbstractSlider::SliderAction).
    void OnHScroll(int action);
    void OnPlayerEvent();
    // Makes the playback feature over the video frame and the slider, the buttons' faces, and
    // wires the tree's clips to it.
    void CreatePlaybackFeature();
    // A clip selected in the tree: its first frame as the thumbnail, or "Read Avi File fail!"
    // with the thumbnail kept. The message waits for the double-click interval, so that it
    // does not take the second click of a double click: a double click that opens the clip
    // meanwhile shows it once the clip is opened; a selection of something else drops it.
    void PreviewClip(const QString& path);
    void ShowClipFailMessage();
    // Stops and releases the clip player when one exists.
    void StopClip();
    // camera: the live view and the capture (app/cmaindlg_camera.cpp).
    // Makes the camera feature over control 1002 with the window's camera source and wires its
    // requests (the end of the start-up); releases it at close.
    void SetupCamera();
    void ReleaseCamera();
    // Live Camera on or off.
    void OnLiveCamera();
    // Saves the live frame as the library's next numbered still; the tree shows it selected.
    void OnCapture();
    // Captures, leaves the live view and opens the still in the picture view.
    void OnCaptureMeasure();
    // Ends the live view when it is shown.
    void StopLiveView();
    // The live view took the picture area (shown) or gave it back: the picture view, status
    // panes 0 to 2 as they were before it, and the command set follow.
    void OnLiveViewShown(bool shown);
    // The live camera's menu items and toolbar buttons after a change of the devices, the live
    // view or the command set.
    void UpdateCameraCommands();
    void PlaceLiveView();

    // Members, in the order of the window's data model.
    QSlider* m_slider = nullptr;
    CVideoFrame* m_videoFrame = nullptr;
    QTreeWidget* m_tree = nullptr;
    QIcon m_hIcon;
    CImageView* m_pView = nullptr;
    QString m_currentPath;
    QString m_helpPath;
    CToolBar* m_toolBar = nullptr;
    CStatusBar* m_statusBar = nullptr;
    QString m_calibKey = QStringLiteral("0");
    int m_pictureNumber = 0;
    QMenuBar* m_hMenu = nullptr;
    QMenu* m_hFileMenu = nullptr;
    QMenu* m_hImageMenu = nullptr;
    QMenu* m_hColourMenu = nullptr;
    QMenu* m_hMeasureMenu = nullptr;
    QMenu* m_hLanguageMenu = nullptr;
    QMenu* m_hHelpMenu = nullptr;
    uint32_t m_langId = 0;
    uint32_t m_subLangId = 0;
    int m_saved = 0;
    QPushButton* m_btnPlay = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnPause = nullptr;
    QPushButton* m_btnFirst = nullptr;
    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnForward = nullptr;
    QPushButton* m_btnLast = nullptr;
    std::unique_ptr<CPlayerControls> m_playback;
    QString m_libraryFolder;
    // The camera import (m_cardFolder and m_hCopyThread live in it) and the volume watcher.
    CCardImport* m_import = nullptr;
    CVolumeWatcher* m_volumes = nullptr;

    // Controls without a member of their own.
    CLibraryTree* m_library = nullptr;   // over 1000: the library's pictures and clips
    CThumbnailBox* m_thumbnail = nullptr;  // 1001, the thumbnail
    QFrame* m_viewFrame = nullptr;     // 1002, under the picture view
    QLineEdit* m_scaleEdit = nullptr;  // 1004, hidden, the fallback scale "60"
    QLineEdit* m_calibEdit = nullptr;  // 1006, read-only, the calibration value
    CCalibrationControls* m_calibration = nullptr;  // over 1004 and 1006

    QWidget* m_client = nullptr;
    CPictureFeature* m_picture = nullptr;
    // The live camera.
    CCameraFeature* m_camera = nullptr;
    // What the selected tool waits for, and the hint pane 3 shows now (empty when it shows
    // another text or none).
    QString m_toolHint;
    QString m_shownHint;
    // Status panes 0 to 2 as they were before the live view.
    std::array<QString, 3> m_panesBeforeLive;
    // False from DisableCommands to the next EnableCommands (a clip, an import); the live view
    // narrows the command set further while it is shown, without changing this.
    bool m_commandsEnabled = true;
    // True while the close sequence runs: the only time reject() dismisses the window.
    bool m_closing = false;
    // The clip whose first frame could not be read, while its message waits.
    QTimer* m_clipFailTimer = nullptr;
    QString m_clipFailPath;
};

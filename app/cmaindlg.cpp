/*
 * Builds and runs the main window: the constructor makes the client area and the picture feature,
 * and DoModal runs OnInitDialog, then the event loop. Start-up keeps a fixed order: controls,
 * toolbar, maximising and layout, the picture view over the black frame, SetupWindow (global
 * paths, library folder, language, player buttons, menu texts), the status bar, then import and
 * camera. All layout is recomputed from the client size: LayoutFrame puts the menu bar above the
 * client, OnSize places toolbar, status bar and every placed control. Closing asks about unsaved
 * measurements first; ReleaseWindowObjects then tears down camera, import, menus, playback, the
 * view and the bold font, and the destructor runs it again.
 */
#include "app/cmaindlg.h"

#include "app/app_globals.h"
#include "app/control_layout.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/tooltip_text.h"
#include "controls/cplainbitmapbutton.h"
#include "image/picture.h"
#include "library/library_folders.h"
#include "library/ui/clibrarytree.h"
#include "library/ui/cthumbnailbox.h"
#include "measure/ui/cimageview.h"
#include "platform/paths.h"
#include "playback/ui/player_controls.h"
#include "playback/ui/video_frame.h"
#include "resources/ids.h"
#include "resources/toolbar_211.h"
#include "resources/toolbar_camera.h"
#include "settings/language_choice.h"
#include "settings/log_font_qt.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Size of a player button: the size of its bitmaps.
constexpr int kPlayerButtonSize = 34;
// The controls below the toolbar start at this y whatever the toolbar's height.
constexpr int kToolBarBottom = 30;

// Every control that OnSize re-places on a resize; the toolbar and status bar are placed by OnSize
// itself.
constexpr int kAllPlacedControls[] = {
    IDC_TREE, IDC_PREVIEW, IDC_VIEW_FRAME, IDC_VIDEO_FRAME, IDC_FIRST, IDC_BACK, IDC_STOP,
    IDC_PLAY, IDC_PAUSE, IDC_FORWARD, IDC_LAST, IDC_SLIDER, IDC_SCALE_EDIT,
    IDC_CALIBRATION_EDIT,
};

// A plain child frame painted black: autoFillBackground makes the palette's Window colour actually
// fill it.
QFrame* BlackBox(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::black);
    frame->setPalette(palette);
    return frame;
}

}  // namespace

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CMainDlg"));
    setWindowTitle(QStringLiteral("Lensora Pro"));
    // Caption, window menu and minimise button; no maximise button (the window stays
    // maximised); shown on the task bar as an application window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_hIcon = QIcon(QStringLiteral(":/icons/lensora.svg"));
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    // The client's events pass through this window's eventFilter before the client sees them.
    m_client->installEventFilter(this);
    // Runs in the constructor, before OnInitDialog has made any control.
    WirePicture();
}

CMainDlg::~CMainDlg()
{
    // The same release as the close sequence, for a window destroyed without closing; the playback
    // is reset only afterwards, because the release still calls m_playback->StopTimer.
    ReleaseWindowObjects();
    m_playback.reset();
}

int CMainDlg::DoModal()
{
    // A failed initialisation leaves the window without toolbar and placed controls, but it
    // still runs and closes as usual.
    OnInitDialog();
    return exec();
}

bool CMainDlg::OnInitDialog()
{
    // 1. The controls of the window's template.
    CreateControls();
    // 2. The window menu belongs to the desktop on this platform; About is in the Help menu.
    // 3.
    setWindowIcon(m_hIcon);
    // 4., 5.
    if (!CreateToolBar())
        return false;
    // 6.
    FitToWorkArea();
    // Maximised after fitting to the work area; LayoutFrame follows so the client, and every
    // position computed from its size, use the final window size.
    showMaximized();
    LayoutFrame();
    // 7.
    static constexpr int kMainControls[] = {IDC_TREE, IDC_PREVIEW, IDC_VIEW_FRAME,
                                            IDC_VIDEO_FRAME};
    // Only the main controls here; the player controls are placed in SetupWindow, once
    // CreatePlayerButtons has sized them.
    PlaceControls(kMainControls);
    // 8. The view over control 1002; "TEST.JPG" is looked for in the current folder.
    if (m_pView == nullptr) {
        const QRect frame = m_viewFrame->geometry();
        m_pView = NewView();
        m_pView->setObjectName(QStringLiteral("view"));
        m_pView->SetPath(QStringLiteral("TEST.JPG"));
        m_pView->SetFrameSize(frame.size());
        WireView();
        m_pView->Create(m_client);
        m_pView->setGeometry(frame);
        m_pView->show();
    }
    // 9.
    m_scaleEdit->setText(QStringLiteral("60"));
    // 10.
    SetupWindow();
    // 11.
    CreateStatusBar();
    // The camera import watches the mounted volumes from now on.
    SetupImport();
    // And the live camera the video capture devices.
    SetupCamera();
    return true;
}

void CMainDlg::SetupWindow()
{
    // 1. The tree's images are the library tree's own (made with the controls).
    // 2.
    g_moduleDir = ProgramDataDir();
    // The calibration store lives in the per-user folder, separate from the read-only program
    // files of g_moduleDir.
    g_calibrationIniPath = UserConfigDir() + QStringLiteral("/CalibrationIni.ini");
    // 3.
    g_pictureDir = SetupLibraryFolders(DocumentsDir());
    // SetupLibraryFolders receives the documents folder and returns the picture folder, which
    // becomes the global, the window's library folder and the tree's folder.
    m_libraryFolder = g_pictureDir;
    m_library->SetFolder(g_pictureDir);
    // 4.
    g_boldFont = CreateBoldFont(10, 18);
    // 5.
    EnsureSettingsKey();
    // Fills the window's language ids; ChooseStartupLanguageFile then uses them to pick the
    // language file and set m_helpPath.
    ReadLanguage(m_langId, m_subLangId);
    // 6.
    ChooseStartupLanguageFile(g_moduleDir, m_langId, m_subLangId, m_helpPath);
    // 7.
    CreatePlayerButtons();
    static constexpr int kPlayerControls[] = {IDC_FIRST, IDC_BACK,    IDC_STOP, IDC_PLAY,
                                              IDC_PAUSE, IDC_FORWARD, IDC_LAST, IDC_SLIDER,
                                              IDC_SCALE_EDIT, IDC_CALIBRATION_EDIT};
    // Placed after CreatePlayerButtons, so placements that keep a control's own size keep the
    // 34-pixel buttons.
    PlaceControls(kPlayerControls);
    // 8.
    ShowPictureMode();
    // 9.
    ApplyMenuTexts();
}

CImageView* CMainDlg::NewView()
{
    // The window owns the view: ReleaseWindowObjects deletes it.
    return new CImageView;
}

void CMainDlg::CreateControls()
{
    // m_tree is made first, so its presence means every control and connection already exists; a
    // second call changes nothing.
    if (m_tree != nullptr)
        return;
    m_tree = new QTreeWidget(m_client);
    m_tree->setObjectName(QStringLiteral("c1000"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);

    m_library = new CLibraryTree(m_tree, this);
    m_thumbnail = new CThumbnailBox(m_client);

    m_scaleEdit = new QLineEdit(m_client);
    m_scaleEdit->setObjectName(QStringLiteral("c1004"));
    m_scaleEdit->setAlignment(Qt::AlignCenter);
    // Hidden, yet its text still serves as the fallback magnification for the tool commands.
    m_scaleEdit->hide();

    m_calibEdit = new QLineEdit(m_client);
    m_calibEdit->setObjectName(QStringLiteral("c1006"));
    m_calibEdit->setAlignment(Qt::AlignCenter);
    m_calibEdit->setReadOnly(true);

    m_viewFrame = BlackBox(m_client, QStringLiteral("c1002"));

    m_videoFrame = new CVideoFrame(m_client);
    m_videoFrame->setObjectName(QStringLiteral("c1041"));
    m_videoFrame->setFocusPolicy(Qt::TabFocus);

    m_slider = new QSlider(Qt::Horizontal, m_client);
    m_slider->setObjectName(QStringLiteral("c1042"));
    m_slider->setTickPosition(QSlider::NoTicks);

    // Each entry binds a member to its id and label, so one loop makes all seven buttons and the
    // tooltip loop reuses the same table.
    const struct {
        QPushButton** member;
        int id;
        const char* text;
    } buttons[] = {
        {&m_btnPlay, IDC_PLAY, "Play"},   {&m_btnPause, IDC_PAUSE, "Pause"},
        {&m_btnStop, IDC_STOP, "Stop"},   {&m_btnFirst, IDC_FIRST, "|<"},
        {&m_btnBack, IDC_BACK, "<<"},     {&m_btnForward, IDC_FORWARD, ">>"},
        {&m_btnLast, IDC_LAST, ">|"},
    };
    for (const auto& b : buttons) {
        // Pause alone is a bitmap button without text; its bitmaps are loaded after the loop.
        QPushButton* button = b.id == IDC_PAUSE
                                  ? new CPlainBitmapButton(m_client)
                                  : new QPushButton(QString::fromLatin1(b.text), m_client);
        button->setObjectName(QStringLiteral("c%1").arg(b.id));
        // With autoDefault off, a focused player button does not become the dialog's default and
        // take Return.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        *b.member = button;
    }
    for (const auto& b : buttons)
        SetControlToolTip(*b.member, b.id);
    SetControlToolTip(m_scaleEdit, IDC_SCALE_EDIT);
    SetControlToolTip(m_calibEdit, IDC_CALIBRATION_EDIT);
    // The cast holds because the loop made m_btnPause a CPlainBitmapButton.
    static_cast<CPlainBitmapButton*>(m_btnPause)->LoadBitmaps(229, 230);
    m_btnPause->hide();
    // Playback is made before WireControls connects the player buttons and slider to the handlers
    // that forward to it.
    CreatePlaybackFeature();
    WireControls();
}

void CMainDlg::WireControls()
{
    // Each button captures a copy of its command entry, not a pointer into the table; an id
    // missing from the table leaves its button unconnected.
    const auto command = [this](QPushButton* button, int id) {
        if (const CommandHandler* handler = FindCommand(Commands(), id))
            connect(button, &QPushButton::clicked, this,
                    [this, handler = *handler] { RunCommand(handler); });
    };
    command(m_btnPlay, IDC_PLAY);
    command(m_btnPause, IDC_PAUSE);
    command(m_btnStop, IDC_STOP);
    command(m_btnFirst, IDC_FIRST);
    command(m_btnBack, IDC_BACK);
    command(m_btnForward, IDC_FORWARD);
    command(m_btnLast, IDC_LAST);
    connect(m_scaleEdit, &QLineEdit::textChanged, this, &CMainDlg::OnScaleEditChange);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CMainDlg::OnTreeSelChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CMainDlg::OnTreeDblClk);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CMainDlg::OnTreeRClick);
    WireLibrary();
    WireMeasure();
    // The slider reports the user's moves only, with the slider action.
    connect(m_slider, &QSlider::actionTriggered, this, &CMainDlg::OnHScroll);
    // A push button with the focus would take Return itself: the window's key rule sees the
    // key first.
    for (QPushButton* button : {m_btnPlay, m_btnPause, m_btnStop, m_btnFirst, m_btnBack,
                                m_btnForward, m_btnLast})
        button->installEventFilter(this);
    // The tree takes Return (open) and + and - (which it would take to fold its items) through
    // the window first.
    m_tree->installEventFilter(this);
}

bool CMainDlg::CreateToolBar()
{
    // Once made, the toolbar is kept; a repeated call reloads nothing.
    if (m_toolBar != nullptr)
        return true;
    auto* toolBar = new CToolBar(m_client);
    // Both button tables load into one toolbar. When either fails, the half-made toolbar is
    // deleted and m_toolBar stays null, so OnSize and later calls skip it.
    if (!toolBar->LoadToolBar(kToolbar211) || !toolBar->LoadToolBar(kToolbarCamera)) {
        delete toolBar;
        return false;
    }
    m_toolBar = toolBar;
    for (int id : m_toolBar->Entries()) {
        // Entries with id 0 are skipped without a lookup; ids with no command stay unconnected.
        const CommandHandler* command = id != 0 ? FindCommand(Commands(), id) : nullptr;
        if (command != nullptr)
            connect(m_toolBar->Action(id), &QAction::triggered, this,
                    [this, handler = *command] { RunCommand(handler); });
    }
    connect(m_toolBar, &CToolBar::toolTipRequested, this, &CMainDlg::OnToolTipText);
    m_toolBar->show();
    // The edits at the top right stay above the toolbar's strip.
    m_scaleEdit->raise();
    m_calibEdit->raise();
    return true;
}

void CMainDlg::CreatePlayerButtons()
{
    for (QPushButton* button : {m_btnFirst, m_btnBack, m_btnStop, m_btnPlay, m_btnPause,
                                m_btnForward, m_btnLast})
        button->resize(kPlayerButtonSize, kPlayerButtonSize);
}

void CMainDlg::CreateStatusBar()
{
    if (m_statusBar != nullptr)
        return;
    m_statusBar = new CStatusBar(m_client);
    m_statusBar->show();
    // Lays out at once, so the new bar gets its place and panes without waiting for a resize.
    OnSize();
}

QWidget* CMainDlg::Control(int id) const
{
    switch (id) {
    case IDC_TREE: return m_tree;
    case IDC_PREVIEW: return m_thumbnail;
    case IDC_VIEW_FRAME: return m_viewFrame;
    case IDC_SCALE_EDIT: return m_scaleEdit;
    case IDC_CALIBRATION_EDIT: return m_calibEdit;
    case IDC_PLAY: return m_btnPlay;
    case IDC_VIDEO_FRAME: return m_videoFrame;
    case IDC_SLIDER: return m_slider;
    case IDC_PAUSE: return m_btnPause;
    case IDC_STOP: return m_btnStop;
    case IDC_FIRST: return m_btnFirst;
    case IDC_BACK: return m_btnBack;
    case IDC_FORWARD: return m_btnForward;
    case IDC_LAST: return m_btnLast;
    case IDC_STATUS_BAR: return m_statusBar;
    default: return nullptr;
    }
}

QMenu* CMainDlg::Popup(int index) const
{
    // Array order is the index order: 0 File to 5 Help. Before the menus are loaded the entries
    // are null and returned as such.
    const std::array<QMenu*, 6> popups = {m_hFileMenu, m_hImageMenu, m_hColourMenu,
                                          m_hMeasureMenu, m_hLanguageMenu, m_hHelpMenu};
    if (index < 0 || index >= static_cast<int>(popups.size()))
        return nullptr;
    return popups[static_cast<size_t>(index)];
}

void CMainDlg::PlaceControls(std::span<const int> ids)
{
    // Placements for every control are computed from the current client size on each call, then
    // only ids are applied; an id without a placement or control is skipped.
    const auto placements = ::PlaceControls(m_client->width(), m_client->height());
    for (int id : ids) {
        const ControlPlacement* p = FindPlacement(placements, id);
        QWidget* control = Control(id);
        if (p == nullptr || control == nullptr)
            continue;
        // kOwnSize moves the control and keeps its own size. Other sizes are clamped at zero: a
        // width of -20 from a very small client becomes 0.
        if (p->width == kOwnSize)
            control->move(p->x, p->y);
        else
            control->setGeometry(p->x, p->y, std::max(p->width, 0), std::max(p->height, 0));
        // The view has no placement of its own: each time control 1002 is placed, the view takes
        // its size and geometry and the live view follows through PlaceLiveView.
        if (id == IDC_VIEW_FRAME && m_pView != nullptr) {
            m_pView->SetFrameSize(control->size());
            m_pView->setGeometry(control->geometry());
        }
        if (id == IDC_VIEW_FRAME)
            PlaceLiveView();
    }
}

void CMainDlg::LayoutFrame()
{
    int menuHeight = 0;
    if (m_hMenu != nullptr) {
        // heightForWidth gives -1 when the menu bar's height does not depend on its width; the
        // size hint is used then.
        menuHeight = m_hMenu->heightForWidth(width());
        if (menuHeight < 0)
            menuHeight = m_hMenu->sizeHint().height();
        m_hMenu->setGeometry(0, 0, width(), menuHeight);
    }
    // The client takes the rest: a 1000-pixel window with a 25-pixel menu gives a client 975 high
    // at y 25, never a negative height.
    m_client->setGeometry(0, menuHeight, width(), std::max(height() - menuHeight, 0));
}

void CMainDlg::OnSize()
{
    const int w = m_client->width();
    const int h = m_client->height();
    if (m_toolBar != nullptr)
        m_toolBar->setGeometry(0, 0, w, std::min(m_toolBar->sizeHint().height(), kToolBarBottom));
    if (m_statusBar != nullptr) {
        const int barHeight = m_statusBar->sizeHint().height();
        // The bar sits at the client's bottom, and its pane edges are recomputed from the client
        // width.
        m_statusBar->setGeometry(0, h - barHeight, w, barHeight);
        m_statusBar->SetParts(StatusPaneEdges(w));
    }
    // m_tree exists only after CreateControls, so earlier resizes place nothing.
    if (m_tree != nullptr)
        PlaceControls(kAllPlacedControls);
}

void CMainDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutFrame();
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    // Exit and the close box: measurements not saved yet are saved or dropped first; a save
    // that did not happen keeps the window open.
    if (!SaveChangesFirst(true)) {
        event->ignore();
        return;
    }
    OnClose();
    // m_closing is true only while the base closeEvent runs, the one span in which reject()
    // dismisses the window.
    m_closing = true;
    QDialog::closeEvent(event);
    m_closing = false;
}

void CMainDlg::FitToWorkArea()
{
    // screen() can be null before the window is on a screen; the geometry is then left as it is.
    if (QScreen* target = screen())
        setGeometry(target->availableGeometry());
}

void CMainDlg::OnClose()
{
    ReleaseWindowObjects();
}

void CMainDlg::ReleaseWindowObjects()
{
    // The live pipeline stops and frees its device; no device change reaches the window.
    ReleaseCamera();
    // No import's end reaches the window from here on; a running copy stops after its file.
    ReleaseImport();
    // 1.
    DestroyMenus();
    // 2.
    StopClip();
    // 3.
    if (m_playback)
        m_playback->StopTimer();
    // 4.
    if (m_pView != nullptr) {
        // Cleared after deletion, so the destructor's second release after a close does not delete
        // the view again.
        delete m_pView;
        m_pView = nullptr;
    }
    // 5. The tree's images stay with the library tree; 6.
    if (m_thumbnail != nullptr)
        m_thumbnail->ReleasePreview();
    // 7.
    g_boldFont.reset();
}

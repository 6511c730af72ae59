// The main window's clip playback: the tree's clips (first frame as thumbnail, opening), the
// faces of the player buttons and one-line forwards to the player controls.
#include "app/cmaindlg.h"

#include "library/ui/clibrarytree.h"
#include "library/ui/cthumbnailbox.h"
#include "measure/ui/cimageview.h"
#include "playback/ui/player_controls.h"
#include "playback/ui/video_frame.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

void CMainDlg::CreatePlaybackFeature()
{
    m_playback = std::make_unique<CPlayerControls>(m_videoFrame, m_slider);
    connect(m_playback.get(), &CPlayerControls::playerEvent, this, &CMainDlg::OnPlayerEvent);
    const struct {
        QPushButton* button;
        int id;
        const char* name;
    } faces[] = {{m_btnPlay, IDC_PLAY, "Play"},      {m_btnPause, IDC_PAUSE, "Pause"},
                 {m_btnStop, IDC_STOP, "Stop"},      {m_btnFirst, IDC_FIRST, "|<"},
                 {m_btnBack, IDC_BACK, "<<"},        {m_btnForward, IDC_FORWARD, ">>"},
                 {m_btnLast, IDC_LAST, ">|"}};
    for (const auto& face : faces) {
        // The face text stays the button's name for assistive technology.
        face.button->setAccessibleName(QString::fromLatin1(face.name));
        face.button->setText(QString());
        face.button->setIcon(QIcon(QStringLiteral(":/icons/player/%1.svg").arg(face.id)));
        face.button->setIconSize(QSize(30, 30));
    }
    // The tree's clips: a selection shows the first frame, a double click opens the clip.
    connect(m_library, &CLibraryTree::clipSelected, this, &CMainDlg::PreviewClip);
    connect(m_library, &CLibraryTree::clipActivated, this, &CMainDlg::OpenClip);
    m_clipFailTimer = new QTimer(this);
    m_clipFailTimer->setSingleShot(true);
    connect(m_clipFailTimer, &QTimer::timeout, this, [this] {
        // Only while that clip is still the one selected.
        if (m_currentPath == m_clipFailPath)
            ShowClipFailMessage();
    });
}

void CMainDlg::PreviewClip(const QString& path)
{
    m_currentPath = path;
    if (m_playback->ReadFirstFrame(m_currentPath) != 0) {
        m_clipFailPath = path;
        m_clipFailTimer->start(QApplication::doubleClickInterval());
        return;
    }
    const std::vector<uint8_t>& frame = m_playback->FrameDib();
    m_thumbnail->ShowFrame(frame.data(), static_cast<uint32_t>(frame.size()));
}

void CMainDlg::OpenClip(const QString& path)
{
    // The clip hides the picture: its measurements are saved or dropped first, and a
    // measurement in progress ends where it is, so that the hidden view holds no mouse.
    if (!SaveChangesFirst(true))
        return;
    if (m_pView != nullptr) {
        m_pView->ResetToolState();
        m_pView->EndCapture();
    }
    // The clip takes the place of the live view.
    StopLiveView();
    m_currentPath = path;
    ShowVideoMode();
    // A clip whose first frame cannot be read keeps the thumbnail it had: its selection has
    // already said so.
    if (m_playback->ReadFirstFrame(m_currentPath) == 0) {
        const std::vector<uint8_t>& frame = m_playback->FrameDib();
        m_thumbnail->ShowFrame(frame.data(), static_cast<uint32_t>(frame.size()));
    }
    m_playback->StopClip();
    m_playback->StopTimer();
    m_playback->ResetSlider();
    m_playback->StartClip(m_currentPath);
    UpdateStatusPanes();
    // The double click that opened the clip has been handled: the message of its selection
    // comes now.
    if (m_clipFailTimer != nullptr && m_clipFailTimer->isActive() && m_clipFailPath == path) {
        m_clipFailTimer->stop();
        QMetaObject::invokeMethod(this, &CMainDlg::ShowClipFailMessage, Qt::QueuedConnection);
    }
}

void CMainDlg::ShowClipFailMessage()
{
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    LookUpText(QStringLiteral("Read Avi File fail!"), kTextCapacity,
                               QStringLiteral("Read Avi File fail!")), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("clipMessage"));
    box.exec();
}

// The feature is made at start-up; a window that never started has none.
void CMainDlg::OnPlay() { if (m_playback) m_playback->OnPlay(); }
void CMainDlg::OnPause() { if (m_playback) m_playback->OnPause(); }
void CMainDlg::OnStop() { if (m_playback) m_playback->OnStop(); }
void CMainDlg::OnFirst() { if (m_playback) m_playback->OnFirst(); }
void CMainDlg::OnBack() { if (m_playback) m_playback->OnBack(); }
void CMainDlg::OnForward() { if (m_playback) m_playback->OnForward(); }
void CMainDlg::OnLast() { if (m_playback) m_playback->OnLast(); }
void CMainDlg::OnHScroll(int /*action*/) { if (m_playback) m_playback->OnHScroll(); }
void CMainDlg::OnPlayerEvent() { if (m_playback) m_playback->OnPlayerEvent(); }
void CMainDlg::StopClip() { if (m_playback) m_playback->StopClip(); }

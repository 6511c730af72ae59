/*
 * Drives one CMediaPlayer from the window's buttons and slider. StartClip builds the player,
 * connects its event signal and leaves it paused. The buttons call the player and start or stop
 * the position timer, whose ticks copy the position onto the slider. Slider actions seek, and
 * OnPlayerEvent drains queued player events. Every handler that uses the player first checks that
 * one exists.
 */
#include "playback/ui/player_controls.h"

#include "playback/clip_player.h"
#include "playback/first_frame.h"
#include "playback/media_time.h"
#include "playback/player_event.h"
#include "playback/ui/video_frame.h"

#include <QSlider>
#include <QTimer>

// The position timer's period in milliseconds, the skip of << and >> in seconds, and the
// slider's range.
constexpr int kTimerPeriod = 100;
constexpr double kSkipSeconds = 2.0;
constexpr int kSliderMax = 1000;

CPlayerControls::CPlayerControls(CVideoFrame* videoFrame, QSlider* slider, QObject* parent)
    : QObject(parent), m_videoFrame(videoFrame), m_slider(slider), m_timer(new QTimer(this))
{
    m_timer->setInterval(kTimerPeriod);
    connect(m_timer, &QTimer::timeout, this, &CPlayerControls::OnTimer);
}

CPlayerControls::~CPlayerControls()
{
    StopTimer();
    StopClip();
}

void CPlayerControls::StartClip(const QString& path)
{
    m_pPlayer = std::make_unique<CMediaPlayer>();
    if (!m_pPlayer->CreateGraph())
        return;
    m_pPlayer->RenderFile(path);
    m_pPlayer->SetVideoWindow(m_videoFrame);
    // From the streaming threads to the user-interface thread's event loop.
    connect(m_pPlayer.get(), &CMediaPlayer::playerEvent, this, &CPlayerControls::playerEvent,
            Qt::QueuedConnection);
    m_pPlayer->NotifyEvents(true);
    m_pPlayer->Pause();
}

void CPlayerControls::StopClip()
{
    if (!m_pPlayer)
        return;
    m_pPlayer->Stop();
    m_pPlayer->NotifyEvents(false);
    m_pPlayer.reset();
}

void CPlayerControls::StartTimer()
{
    // QTimer::start restarts a running timer, which would push the next tick back on every Play or
    // Pause.
    if (!m_timer->isActive())
        m_timer->start();
}

void CPlayerControls::StopTimer()
{
    m_timer->stop();
}

int CPlayerControls::TimerId() const
{
    // QTimer::timerId reports -1 for a stopped timer; callers get 0 instead.
    return m_timer->isActive() ? m_timer->timerId() : 0;
}

void CPlayerControls::ResetSlider()
{
    m_slider->setRange(0, kSliderMax);
    m_slider->setValue(0);
}

void CPlayerControls::OnPlay()
{
    if (!m_pPlayer)
        return;
    m_pPlayer->Run();
    StartTimer();
}

void CPlayerControls::OnPause()
{
    if (!m_pPlayer)
        return;
    m_pPlayer->Pause();
    // The timer also runs while paused, so the slider follows seeks made with the skip buttons.
    StartTimer();
}

void CPlayerControls::OnStop()
{
    if (!m_pPlayer)
        return;
    m_pPlayer->SetPosition(0.0);
    m_pPlayer->Stop();
    StopTimer();
}

void CPlayerControls::OnFirst()
{
    if (m_pPlayer)
        m_pPlayer->SetPosition(0.0);
}

// When the position or the duration cannot be read (the pipeline reports an error), the skip
// buttons leave the position alone.
void CPlayerControls::OnBack()
{
    double duration = 0.0, position = 0.0;
    if (!m_pPlayer || !m_pPlayer->GetDuration(duration) || !m_pPlayer->GetPosition(position))
        return;
    // Example: at 1.5 s the target 1.5 - 2 is clamped to 0; OnForward likewise clamps 9 + 2 to a
    // 10 s duration.
    double target = position - kSkipSeconds;
    if (target < 0.0)
        target = 0.0;
    m_pPlayer->SetPosition(target);
}

void CPlayerControls::OnForward()
{
    double duration = 0.0, position = 0.0;
    if (!m_pPlayer || !m_pPlayer->GetDuration(duration) || !m_pPlayer->GetPosition(position))
        return;
    double target = position + kSkipSeconds;
    if (target > duration)
        target = duration;
    m_pPlayer->SetPosition(target);
}

void CPlayerControls::OnLast()
{
    double duration = 0.0;
    if (m_pPlayer && m_pPlayer->GetDuration(duration))
        m_pPlayer->SetPosition(duration);
}

void CPlayerControls::OnTimer()
{
    // A tick that is already queued when the timer stops is ignored.
    if (!m_timer->isActive() || !m_pPlayer)
        return;
    double position = 0.0, duration = 1.0;
    m_pPlayer->GetPosition(position);
    m_pPlayer->GetDuration(duration);
    // Example: 12.5 s of a 50 s clip puts the slider at 250.
    const int value = SliderPosition(position, duration);
    // Moving the slider from here is no user action: it does not seek.
    if (m_slider->value() != value)
        m_slider->setValue(value);
}

void CPlayerControls::OnHScroll()
{
    if (!m_pPlayer)
        return;
    double duration = 1.0;
    m_pPlayer->GetDuration(duration);
    // During a slider action the new position is the slider position; its value follows
    // after the action.
    m_pPlayer->SetPosition(m_slider->sliderPosition() * duration * 0.001);
}

void CPlayerControls::OnPlayerEvent()
{
    if (!m_pPlayer || !m_pPlayer->HasEventSource())
        return;
    long code = 0;
    // Drains every waiting event in one call, so a single signal can cover several events.
    while (m_pPlayer && m_pPlayer->GetEvent(code)) {
        switch (code) {
        case EC_COMPLETE:
            // At the end the clip is left paused at its start, with the timer still running.
            OnPause();
            m_pPlayer->SetPosition(0.0);
            break;
        case EC_USERABORT:
        case EC_ERRORABORT:
            OnStop();
            break;
        default:
            break;
        }
    }
}

int CPlayerControls::ReadFirstFrame(const QString& path)
{
    // The :: reaches the free function; unqualified, the name would find this member first.
    return ::ReadFirstFrame(path, m_frameDib);
}

// CPlayerControls: the main window's side of clip playback. It owns the clip player, the
// first-frame copy and the position timer, and keeps the slider (0..1000, thousandths of the
// clip's duration) in step with the player. The window forwards the player buttons, the
// slider and the player event to it and asks it to start and stop clips; all of it runs on
// the user-interface thread.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CMediaPlayer;
class CVideoFrame;
class QSlider;
class QTimer;

class CPlayerControls : public QObject {
    Q_OBJECT
public:
    // videoFrame and slider outlive this.
    CPlayerControls(CVideoFrame* videoFrame, QSlider* slider, QObject* parent = nullptr);
    ~CPlayerControls() override;

    // A new player for path, paused at the clip's first picture in the video frame. A player
    // whose pipeline cannot be made is kept and does nothing.
    void StartClip(const QString& path);
    // Stops and deletes the player; the video disappears.
    void StopClip();
    // Stops the position timer when it runs.
    void StopTimer();
    // The slider back to the range 0..1000 at 0.
    void ResetSlider();

    // The player buttons: Play, Pause, Stop, |<, <<, >>, >|.
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnFirst();
    void OnBack();
    void OnForward();
    void OnLast();
    // The position timer went off: the slider follows the player's position.
    void OnTimer();
    // The user moved the slider (any action): seek to its position.
    void OnHScroll();
    // Handles every queued player event without waiting.
    void OnPlayerEvent();

    // Reads the first frame of the clip at path into FrameDib(): 0 on success; on failure
    // the previous frame stays.
    int ReadFirstFrame(const QString& path);
    const std::vector<uint8_t>& FrameDib() const { return m_frameDib; }

    const CMediaPlayer* Player() const { return m_pPlayer.get(); }
    // The running position timer's id, 0 while it is stopped.
    int TimerId() const;

signals:
    // The player has events waiting; emitted on the user-interface thread, from its event
    // loop, for each event the player's streaming threads queued.
    void playerEvent();

private:
    void StartTimer();

    CVideoFrame* m_videoFrame;
    QSlider* m_slider;
    std::unique_ptr<CMediaPlayer> m_pPlayer;
    QTimer* m_timer;
    std::vector<uint8_t> m_frameDib;
};

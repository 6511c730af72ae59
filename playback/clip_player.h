// CMediaPlayer: one GStreamer pipeline that plays one clip file, drawing its video into a
// CVideoTarget and queuing its end and error events, announced by playerEvent().
//
// Every operation runs on the user-interface thread and returns false without doing anything
// when the pipeline it needs does not exist. Times are seconds as doubles, exchanged with the
// pipeline in whole 100-nanosecond units. The player keeps no copy of the pipeline's state:
// the state queries ask the pipeline (waiting at most 10 ms).
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class CVideoTarget;

class CMediaPlayer : public QObject {
    Q_OBJECT
public:
    CMediaPlayer();
    virtual ~CMediaPlayer();   // runs ReleaseGraph

    CMediaPlayer(const CMediaPlayer&) = delete;
    CMediaPlayer& operator=(const CMediaPlayer&) = delete;

    // Makes the pipeline. False when one exists already (nothing changes then) or when it
    // cannot be made.
    virtual bool CreateGraph();
    // Stops and frees the pipeline, hides the video and stops the event notification.
    virtual void ReleaseGraph();

    // Builds the playback chain for a file path (not a URI; any characters) and waits until
    // the clip shows its first picture. False when the file cannot be played; the pipeline is
    // then left empty and stopped.
    bool RenderFile(const QString& path);
    // Draws the video into target, scaled to the target's size now; null hides the video.
    bool SetVideoWindow(CVideoTarget* target);
    // While on, playerEvent() is emitted whenever an event is queued; off stops that.
    bool NotifyEvents(bool on);

    bool Run();
    bool Pause();
    bool Stop();
    bool IsRunning() const;
    bool IsPaused() const;
    bool IsStopped() const;

    // Seconds; the out-value is written only when the result is true.
    bool GetPosition(double& seconds) const;
    bool GetDuration(double& seconds) const;
    // Seeks (flushing) to the key frame at or before seconds, truncated to 100-ns units.
    // False for a negative position.
    bool SetPosition(double seconds);

    // The event queue: true when it exists.
    bool HasEventSource() const;
    // Takes the next queued event without waiting: EC_COMPLETE or EC_ERRORABORT. False when
    // the queue is empty or missing.
    bool GetEvent(long& code);

    // The pipeline and what its threads share with the user-interface thread (clip_player.cpp).
    struct Graph;

    // User-interface thread: shows the newest decoded frame in the video target. The
    // streaming threads queue this call; it does nothing when no frame is waiting.
    void DeliverFrame();

signals:
    // Events are waiting for GetEvent. Emitted on a streaming thread: connect it queued.
    void playerEvent();

private:
    enum class GraphState { Stopped, Paused, Running, Unknown };
    GraphState QueryState() const;

    Graph* m_pGraph = nullptr;
    CVideoTarget* m_pVideoWindow = nullptr;
    // Lives on the user-interface thread; frames are handed over through it.
    std::unique_ptr<QObject> m_pDelivery;
};

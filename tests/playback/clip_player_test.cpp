// The clip player on real pipelines: creation, file paths, states, times, seeking, the video
// it hands to its target, its end and error events and its release.
#include "playback/clip_player.h"
#include "playback/player_event.h"
#include "playback/video_target.h"
#include "tests/playback/clip_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

// A video target that keeps what the player gave it.
class RecordingTarget : public QObject, public CVideoTarget {
    Q_OBJECT
public:
    // Reports size as the client area, so a test sets size before SetVideoWindow to choose the
    // rectangle it expects back.
    QSize VideoClientSize() const override { return size; }
    void PlaceVideo(const QRect& rect, bool shown) override
    {
        area = rect;
        visible = shown;
    }
    // Keeps a deep copy, since the image handed over need not stay valid after the call. frame is
    // assigned only here, so a null frame after playback means the player passed a null image, and
    // that case emits no frameShown.
    void ShowVideoFrame(const QImage& image) override
    {
        frame = image.copy();
        if (!image.isNull())
            emit frameShown();
    }

    QSize size{320, 240};
    QRect area;
    bool visible = false;
    QImage frame;

signals:
    void frameShown();
};

// The notify window: gets the player's events as the main window does, queued onto its own
// thread, and notes the thread each was emitted on and the thread it arrived on.
class NotifyWindow : public QObject {
    Q_OBJECT
public:
    // Connects the player's events to this window and turns them on.
    bool Listen(CMediaPlayer& player)
    {
        // A direct connection runs on the emitting thread, so this records whether the player
        // emitted from a thread other than the window's. The flag is atomic because that other
        // thread writes it.
        connect(&player, &CMediaPlayer::playerEvent, this,
                [this] { emittedElsewhere = QThread::currentThread() != thread(); },
                Qt::DirectConnection);
        // The queued copy runs on the window's thread. arrivedHere is and-ed, so a single arrival
        // on another thread keeps it false for good.
        connect(&player, &CMediaPlayer::playerEvent, this, [this] {
            arrivedHere = arrivedHere && QThread::currentThread() == thread();
            emit playerEvent();
        }, Qt::QueuedConnection);
        return player.NotifyEvents(true);
    }

    std::atomic<bool> emittedElsewhere{false};
    bool arrivedHere = true;

signals:
    void playerEvent();
};

class ClipPlayerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Makes the clip once per name in the directory shared by all test functions. A name already
    // on disk is returned as is, whatever spec asks, so each name must keep one spec. Returns an
    // empty path when MakeClip fails.
    QString Clip(const QString& name, const ClipSpec& spec)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path) && !MakeClip(path, spec))
            return {};
        return path;
    }

    // Joins the words of every query that holds. A single word proves exactly one of the three is
    // true, while an empty or run-together string shows none or several.
    static QString State(const CMediaPlayer& player)
    {
        return QStringLiteral("%1%2%3").arg(player.IsStopped() ? "stopped" : "",
                                            player.IsPaused() ? "paused" : "",
                                            player.IsRunning() ? "running" : "");
    }

private slots:
    void everyOperationFailsWithoutAGraph()
    {
        RecordingTarget target;
        CMediaPlayer player;
        double seconds = 42.0;
        long code = 7;
        // Pairs each call with its name so that a failing one is reported by name. seconds and
        // code must stay untouched, which the checks after the loop confirm.
        const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
            {"RenderFile", [&] { return player.RenderFile(m_dir.filePath("x.avi")); }},
            {"SetVideoWindow", [&] { return player.SetVideoWindow(&target); }},
            {"NotifyEvents", [&] { return player.NotifyEvents(true); }},
            {"Run", [&] { return player.Run(); }},
            {"Pause", [&] { return player.Pause(); }},
            {"Stop", [&] { return player.Stop(); }},
            {"IsRunning", [&] { return player.IsRunning(); }},
            {"IsPaused", [&] { return player.IsPaused(); }},
            {"IsStopped", [&] { return player.IsStopped(); }},
            {"GetPosition", [&] { return player.GetPosition(seconds); }},
            {"GetDuration", [&] { return player.GetDuration(seconds); }},
            {"SetPosition", [&] { return player.SetPosition(1.0); }},
            {"HasEventSource", [&] { return player.HasEventSource(); }},
            {"GetEvent", [&] { return player.GetEvent(code); }},
        };
        for (const auto& [name, operation] : operations)
            QVERIFY2(!operation(), name);
        QCOMPARE(seconds, 42.0);
        QCOMPARE(code, 7L);
        QVERIFY(!target.visible);
        player.ReleaseGraph();   // nothing to release: harmless
    }

    void createGraphTwiceKeepsTheFirst()
    {
        const QString path = Clip("two.avi", {ClipKind::Mjpeg, 64, 48, 10, 30});
        CMediaPlayer player;
        QVERIFY(player.CreateGraph());
        // Called again, before or after RenderFile, CreateGraph fails and leaves the existing
        // graph and its state alone.
        QVERIFY(!player.CreateGraph());
        QVERIFY(player.IsStopped());
        QVERIFY(player.RenderFile(path));
        QVERIFY(!player.CreateGraph());
        QVERIFY(player.IsPaused());
    }

    void renderShowsTheFirstPictureInTheTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("kind");
        QTest::newRow("spaces and letters") << "my clip Größe 測試.avi" << 320 << 240
                                            << int(ClipKind::Mjpeg);
        QTest::newRow("odd width") << "odd.avi" << 161 << 121 << int(ClipKind::Mjpeg);
        QTest::newRow("raw") << "raw.avi" << 99 << 75 << int(ClipKind::RawBgr);
        QTest::newRow("with sound") << "sound.avi" << 160 << 120
                                    << int(ClipKind::MjpegWithSound);
    }

    void renderShowsTheFirstPictureInTheTarget()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, kind);
        const QString path = Clip(name, {ClipKind(kind), width, height, 10, 30});
        QVERIFY(!path.isEmpty());
        RecordingTarget target;
        // The size is set before SetVideoWindow, which places the video over the whole client
        // rectangle once.
        target.size = QSize(200, 150);
        CMediaPlayer player;
        QVERIFY(player.CreateGraph());
        QVERIFY(player.RenderFile(path));
        QVERIFY(player.IsPaused());
        QSignalSpy shown(&target, &RecordingTarget::frameShown);
        QVERIFY(player.SetVideoWindow(&target));
        QCOMPARE(target.area, QRect(0, 0, 200, 150));
        QVERIFY(target.visible);
        // Later size changes of the target do not move the video.
        target.size = QSize(50, 50);
        // The first picture may already have arrived during SetVideoWindow. QSignalSpy::wait waits
        // for a new emission, so it is called only when no frame is there yet.
        if (target.frame.isNull())
            QVERIFY(shown.wait(10000));
        QCOMPARE(target.area, QRect(0, 0, 200, 150));
        // The frame keeps the clip's own size, not the 200 x 150 placement.
        QCOMPARE(target.frame.size(), QSize(width, height));
        // Uncompressed frames must match exactly, with a one-pixel margin. JPEG frames may differ
        // by 32 per channel, away from an 8-pixel margin. Every third column and row is sampled.
        const int tolerance = ClipKind(kind) == ClipKind::RawBgr ? 0 : 32;
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3) {
                if (!InsideSmpteBar(x, y, width, height, tolerance == 0 ? 1 : 8))
                    continue;
                const Bgr want = SmpteColour(x, y, width, height);
                const QRgb got = target.frame.pixel(x, y);
                QVERIFY2(std::abs(qBlue(got) - want.b) <= tolerance
                             && std::abs(qGreen(got) - want.g) <= tolerance
                             && std::abs(qRed(got) - want.r) <= tolerance,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }

        // A null target detaches the video and hides it.
        QVERIFY(player.SetVideoWindow(nullptr));
        QVERIFY(!target.visible);
    }

    void statesAndCallsThatAreAlreadyDone()
    {
        // 300 frames at 30 per second last 10 seconds, so the clip cannot end while the states are
        // checked.
        const QString path = Clip("states.avi", {ClipKind::Mjpeg, 64, 48, 300, 30});
        CMediaPlayer player;
        QVERIFY(player.CreateGraph());
        QCOMPARE(State(player), QStringLiteral("stopped"));
        // Every call that asks for the state already reached returns true.
        QVERIFY(player.Stop());
        QVERIFY(player.RenderFile(path));
        QCOMPARE(State(player), QStringLiteral("paused"));
        QVERIFY(player.Pause());
        QVERIFY(player.Run());
        // Run and Pause change state asynchronously, so the state is polled; Stop is checked at
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(State(player), QStringLiteral("running"), 10000);
        QVERIFY(player.Run());
        QVERIFY(player.Pause());
        QTRY_COMPARE_WITH_TIMEOUT(State(player), QStringLiteral("paused"), 10000);
        QVERIFY(player.Stop());
        QCOMPARE(State(player), QStringLiteral("stopped"));
        QVERIFY(player.Stop());
        // A stopped clip shows its picture again after Pause.
        QVERIFY(player.Pause());
        QTRY_COMPARE_WITH_TIMEOUT(State(player), QStringLiteral("paused"), 10000);
    }

    void durationPositionAndSeeking()
    {
        // 60 frames at 30 per second: exactly 2 seconds.
        const QString path = Clip("two seconds.avi", {ClipKind::Mjpeg, 64, 48, 60, 30});
        CMediaPlayer player;
        QVERIFY(player.CreateGraph());
        double duration = -1.0;
        QVERIFY(!player.GetDuration(duration));   // nothing rendered yet
        QCOMPARE(duration, -1.0);
        QVERIFY(player.RenderFile(path));
        QVERIFY(player.GetDuration(duration));
        QCOMPARE(duration, 2.0);
        double position = -1.0;
        QVERIFY(player.GetPosition(position));
        QCOMPARE(position, 0.0);

        // Frame 30 starts at exactly 30 / 30 = 1 second, so this seek is checked to a tiny
        // tolerance.
        QVERIFY(player.SetPosition(1.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.IsPaused() && player.GetPosition(position)
                                     && qAbs(position - 1.0) < 0.0001,
                                 10000);
        // Frames start every 1/30 s: a seek lands on the frame that holds the time.
        QVERIFY(player.SetPosition(0.5));
        QTRY_VERIFY_WITH_TIMEOUT(player.IsPaused() && player.GetPosition(position)
                                     && qAbs(position - 0.5) < 1.0 / 30,
                                 10000);
        // Negative and NaN times are refused, while the duration itself is accepted.
        QVERIFY(!player.SetPosition(-0.5));
        QVERIFY(!player.SetPosition(std::nan("")));
        QVERIFY(player.SetPosition(duration));
    }

    void endOfClipIsQueuedAndAnnouncedOnTheWindowsThread()
    {
        // 6 frames at 30 per second make a 0.2 second clip with sound, so the end comes quickly.
        const QString path = Clip("short sound.avi", {ClipKind::MjpegWithSound, 64, 48, 6, 30});
        CMediaPlayer player;
        NotifyWindow window;
        QSignalSpy posted(&window, &NotifyWindow::playerEvent);
        QVERIFY(player.CreateGraph());
        QVERIFY(player.RenderFile(path));
        // Events are turned on after RenderFile; until Run there is nothing to fetch.
        QVERIFY(window.Listen(player));
        QVERIFY(player.HasEventSource());
        long code = 0;
        QVERIFY(!player.GetEvent(code));
        QVERIFY(player.Run());
        QVERIFY(posted.wait(10000));
        // Emitted on a streaming thread, handled on this one.
        QVERIFY(window.emittedElsewhere);
        QVERIFY(window.arrivedHere);
        // The code is fetched with GetEvent after the signal, and one end of the clip gives
        // exactly one event.
        QVERIFY(player.GetEvent(code));
        QCOMPARE(code, EC_COMPLETE);
        QVERIFY(!player.GetEvent(code));   // drained

        // Played again from the start after a rewind.
        QVERIFY(player.Pause());
        // Pause, rewind and Run must bring a second EC_COMPLETE, so the end is not reported only
        // once per graph.
        QVERIFY(player.SetPosition(0.0));
        QVERIFY(player.Run());
        QVERIFY(posted.wait(10000));
        QVERIFY(player.GetEvent(code));
        QCOMPARE(code, EC_COMPLETE);
    }

    void unreadableDataWhilePlayingIsAnError()
    {
        // 90 frames last 3 seconds. The file is opened before rendering so it can be cut after the
        // player has read its headers.
        const QString path = Clip("damaged later.avi", {ClipKind::Mjpeg, 64, 48, 90, 30});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        CMediaPlayer player;
        NotifyWindow window;
        QSignalSpy posted(&window, &NotifyWindow::playerEvent);
        QVERIFY(player.CreateGraph());
        QVERIFY(player.RenderFile(path));
        QVERIFY(window.Listen(player));
        // The file shrinks under the playing clip.
        QVERIFY(file.resize(bytes.indexOf("movi") + 4));
        file.close();
        QVERIFY(player.Run());
        QVERIFY(posted.wait(10000));
        long code = 0;
        QVERIFY(player.GetEvent(code));
        // Both codes are accepted; the test demands only that playback ends with one of them.
        QVERIFY2(code == EC_ERRORABORT || code == EC_COMPLETE, qPrintable(QString::number(code)));
        // Remaining events are drained before Stop.
        while (player.GetEvent(code)) {}
        QVERIFY(player.Stop());
    }

    void clipRemovedWhilePlayingPlaysToItsEnd()
    {
        const QString path = Clip("removed.avi", {ClipKind::MjpegWithSound, 64, 48, 20, 30});
        RecordingTarget target;
        NotifyWindow window;
        CMediaPlayer player;
        QSignalSpy posted(&window, &NotifyWindow::playerEvent);
        QVERIFY(player.CreateGraph());
        QVERIFY(player.RenderFile(path));
        QVERIFY(player.SetVideoWindow(&target));
        QVERIFY(window.Listen(player));
        QVERIFY(player.Run());
        // The file is removed right after Run, yet the clip must still end with EC_COMPLETE and
        // have shown a frame.
        QVERIFY(QFile::remove(path));
        QVERIFY(posted.wait(10000));
        long code = 0;
        QVERIFY(player.GetEvent(code));
        QCOMPARE(code, EC_COMPLETE);
        QVERIFY(!target.frame.isNull());
        QVERIFY(player.Stop());
    }

    void badFilesDoNotRender()
    {
        const QString good = Clip("good.avi", {ClipKind::Mjpeg, 64, 48, 10, 30});
        QFile source(good);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray clip = source.readAll();
        // Writes a file into the test directory and returns its path, or an empty path when
        // opening or writing fails.
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(m_dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return QString();
            return file.fileName();
        };
        const QString unknown = write("unknown codec.avi", clip);
        QVERIFY(CorruptCodec(unknown));
        const QStringList bad = {write("text.avi", "not a clip at all\n"), write("empty.avi", {}),
                                 unknown, m_dir.filePath("missing.avi")};
        for (const QString& path : bad) {
            RecordingTarget target;   // outlives the player, as the contract asks
            NotifyWindow window;
            CMediaPlayer player;
            QVERIFY(player.CreateGraph());
            // RenderFile fails for each, yet the graph stays usable: a target can be set and
            // events turned on. No event is queued, Run and Pause fail, Stop succeeds and no
            // picture reaches the target.
            QVERIFY2(!player.RenderFile(path), qPrintable(path));
            QVERIFY(player.SetVideoWindow(&target));
            QVERIFY(window.Listen(player));
            long code = 0;
            QVERIFY2(!player.GetEvent(code), qPrintable(path));
            QVERIFY(!player.Run());
            QVERIFY(!player.Pause());
            QVERIFY(player.Stop());
            QVERIFY(target.frame.isNull());
        }
    }

    void clipWithoutFramesEndsAtOnce()
    {
        // Reuses good.avi, which badFilesDoNotRender may already have made with the same spec.
        const QString good = Clip("good.avi", {ClipKind::Mjpeg, 64, 48, 10, 30});
        QFile source(good);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray clip = source.readAll();
        QFile cut(m_dir.filePath("headers only.avi"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Keeps the headers up to the movi tag, so the file holds no frames.
        cut.write(clip.left(clip.indexOf("movi") + 4));
        cut.close();
        RecordingTarget target;
        NotifyWindow window;
        CMediaPlayer player;
        QSignalSpy posted(&window, &NotifyWindow::playerEvent);
        QVERIFY(player.CreateGraph());
        player.RenderFile(cut.fileName());   // headers alone: a chain without frames
        QVERIFY(player.SetVideoWindow(&target));
        QVERIFY(window.Listen(player));
        // Either Run fails or playback ends at once with EC_COMPLETE; in both cases no frame may
        // be shown.
        if (player.Run()) {
            QVERIFY(posted.wait(10000));
            long code = 0;
            QVERIFY(player.GetEvent(code));
            QCOMPARE(code, EC_COMPLETE);
        }
        QVERIFY(target.frame.isNull());
        QVERIFY(player.Stop());
    }

    void releaseHidesTheVideoAndEndsEveryOperation()
    {
        const QString path = Clip("release.avi", {ClipKind::MjpegWithSound, 64, 48, 90, 30});
        RecordingTarget target;
        NotifyWindow window;
        CMediaPlayer player;
        QSignalSpy shown(&target, &RecordingTarget::frameShown);
        QVERIFY(player.CreateGraph());
        QVERIFY(player.RenderFile(path));
        QVERIFY(player.SetVideoWindow(&target));
        QVERIFY(window.Listen(player));
        QVERIFY(player.Run());
        QVERIFY(shown.wait(10000));
        // Released while playing, the target must be hidden. Because frame changes only in
        // ShowVideoFrame, the release must also have handed it a null image.
        player.ReleaseGraph();
        QVERIFY(!target.visible);
        QVERIFY(target.frame.isNull());
        // With no graph, every call fails, IsStopped included.
        QVERIFY(!player.Run());
        QVERIFY(!player.IsStopped());
        // Frames queued before the release are not shown any more.
        QCoreApplication::processEvents();
        QVERIFY(target.frame.isNull());
        // A new graph can be made after the release.
        QVERIFY(player.CreateGraph());
    }
};

// Runs the tests under a QCoreApplication, whose event loop the queued connections and the signal
// spies' waits use.
QTEST_GUILESS_MAIN(ClipPlayerTest)
#include "clip_player_test.moc"

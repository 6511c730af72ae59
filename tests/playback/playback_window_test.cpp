// Clips in the offscreen main window: opening a clip (video mode, first frame, thumbnail,
// panes), the player buttons, the position timer and slider, the end of a clip, bad clips and
// closing the window while a clip plays.
#include "tests/app/test_window.h"
#include "tests/library/library_fixtures.h"
#include "tests/playback/clip_fixtures.h"

#include "app/app_globals.h"
#include "app/capp.h"
#include "app/cstatusbar.h"
#include "image/picture.h"
#include "library/ui/cthumbnailbox.h"
#include "playback/clip_player.h"
#include "playback/ui/player_controls.h"
#include "playback/ui/video_frame.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// qobject_cast gives null if the control with this id is not a QPushButton.
QPushButton* Button(const CMainDlg& dlg, int id)
{
    return qobject_cast<QPushButton*>(dlg.Control(id));
}

QSlider* Slider(const CMainDlg& dlg)
{
    return qobject_cast<QSlider*>(dlg.Control(IDC_SLIDER));
}

CVideoFrame* Video(const CMainDlg& dlg)
{
    return qobject_cast<CVideoFrame*>(dlg.Control(IDC_VIDEO_FRAME));
}

// The result is -1 while the window has no player, a value no clip position takes.
double Position(const CMainDlg& dlg)
{
    double seconds = -1.0;
    if (dlg.Playback()->Player() != nullptr)
        dlg.Playback()->Player()->GetPosition(seconds);
    return seconds;
}

void Click(const CMainDlg& dlg, int id)
{
    // The click lands on the button's centre, as a user's would, so the button's own click
    // handling runs.
    QPushButton* button = Button(dlg, id);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// These are all seven player buttons. Once a clip is open and paused, all but IDC_PAUSE are shown.
constexpr int kPlayerButtons[] = {IDC_PLAY, IDC_PAUSE, IDC_STOP, IDC_FIRST,
                                  IDC_BACK, IDC_FORWARD, IDC_LAST};

}  // namespace

class PlaybackWindowTest : public QObject {
    Q_OBJECT

private:
    // Each test gets its own settings file inside this directory, numbered by m_run.
    QTemporaryDir m_store;
    // Clips stay for the whole run, so tests asking for the same name share one file.
    QTemporaryDir m_clips;
    int m_run = 0;

    // An existing file of that name is returned without checking it against spec, so two tests
    // naming the same clip must give the same spec. An empty string means MakeClip failed.
    QString Clip(const QString& name, const ClipSpec& spec)
    {
        const QString path = m_clips.filePath(name);
        if (!QFileInfo::exists(path) && !MakeClip(path, spec))
            return {};
        return path;
    }

    // Opens the clip and waits until its first picture is in the video frame.
    static bool OpenAndShow(TestDlg& dlg, const QString& path)
    {
        // The spy is made before OpenClip, so a frameShown sent during the call is still counted.
        QSignalSpy shown(Video(dlg), &CVideoFrame::frameShown);
        dlg.OpenClip(path);
        // A frame already in place counts as shown; otherwise the call waits up to ten seconds for
        // the signal.
        return !Video(dlg)->Frame().isNull() || shown.wait(10000);
    }

private slots:
    void initTestCase()
    {
        // Resources and dialog colours are set once for the whole run, before any window is made.
        InitLensoraResources();
        CApp::SetDialogColours();
    }

    void init()
    {
        QVERIFY(m_store.isValid());
        // Each test gets a new file name, so settings written by one test are not read by the
        // next.
        SetSettingsStorePath(m_store.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        g_langFile.clear();
    }

    void buttonsHaveTheirIconsAndHideInPictureMode()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        for (int id : kPlayerButtons) {
            QPushButton* button = Button(dlg, id);
            QVERIFY(button != nullptr);
            QVERIFY2(!button->icon().isNull(), qPrintable(QString::number(id)));
            QVERIFY(!button->icon().pixmap(34, 34).isNull());
            QVERIFY(!button->accessibleName().isEmpty());
            // Without a clip the window is in picture mode, so every player button is hidden.
            QVERIFY(!button->isVisible());
        }
        QVERIFY(!Slider(dlg)->isVisible());
        QVERIFY(!Video(dlg)->isVisible());
        // There is no player and no timer until a clip opens.
        QCOMPARE(dlg.Playback()->Player(), nullptr);
        QCOMPARE(dlg.Playback()->TimerId(), 0);
    }

    void openingAClipShowsItPausedAtItsFirstPicture()
    {
        const QString path = Clip("camera clip 01.avi", {ClipKind::MjpegWithSound, 320, 240, 30, 30});
        QVERIFY(!path.isEmpty());
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QVERIFY(OpenAndShow(dlg, path));

        // Video mode: the frame, the slider and six buttons; Pause stays hidden.
        QVERIFY(Video(dlg)->isVisible());
        QVERIFY(Slider(dlg)->isVisible());
        for (int id : kPlayerButtons)
            QCOMPARE(Button(dlg, id)->isVisible(), id != IDC_PAUSE);
        QVERIFY(!dlg.View()->isVisible());
        // The slider runs 0 to 1000, the range SliderPosition gives.
        QCOMPARE(Slider(dlg)->minimum(), 0);
        QCOMPARE(Slider(dlg)->maximum(), 1000);
        QCOMPARE(Slider(dlg)->value(), 0);
        // Opening leaves the clip paused with no timer; the timer starts only with Play.
        QCOMPARE(dlg.Playback()->TimerId(), 0);
        QVERIFY(dlg.Playback()->Player()->IsPaused());
        QCOMPARE(Position(dlg), 0.0);

        // The video fills the 640 x 480 frame; its top-left bar is white, the second yellow.
        QCOMPARE(Video(dlg)->VideoArea(), QRect(0, 0, 640, 480));
        // grab renders the widget, so the check sees what is painted, not only the stored frame.
        const QImage painted = Video(dlg)->grab().toImage();
        const QRgb white = painted.pixel(20, 20), yellow = painted.pixel(140, 20);
        QVERIFY2(qRed(white) > 220 && qGreen(white) > 220 && qBlue(white) > 220,
                 qPrintable(QString::number(white, 16)));
        QVERIFY2(qRed(yellow) > 220 && qGreen(yellow) > 220 && qBlue(yellow) < 40,
                 qPrintable(QString::number(yellow, 16)));

        // The thumbnail is the first frame; the panes name the clip and nothing else.
        QVERIFY(dlg.Thumbnail()->Preview() != nullptr);
        // The thumbnail keeps the clip's own 320 x 240 size, not the 640 x 480 of the frame on
        // screen.
        QCOMPARE(dlg.Thumbnail()->Preview()->GetWidth(), 320);
        QCOMPARE(dlg.Thumbnail()->Preview()->GetHeight(), 240);
        // Pane 0 holds only the file name; panes 1 and 2 are empty for a clip.
        QCOMPARE(dlg.StatusBar()->Text(0), QStringLiteral("camera clip 01.avi"));
        QCOMPARE(dlg.StatusBar()->Text(1), QString());
        QCOMPARE(dlg.StatusBar()->Text(2), QString());
    }

    void theTreeShowsAClipsFirstFrameAndOpensItOnADoubleClick()
    {
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // The tree needs an exposed window for its item rectangles and mouse clicks.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(MakeClip(g_pictureDir + QStringLiteral("/MOVI0001.AVI"),
                         {ClipKind::Mjpeg, 160, 120, 30, 30}));
        QFile bad(g_pictureDir + QStringLiteral("/MOVI0002.AVI"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("RIFF but not a clip");
        bad.close();
        // Loading fills the tree from g_pictureDir; its second top-level item must hold the two
        // clips.
        dlg.OnCommand(ID_FILE_LOAD);
        auto* tree = qobject_cast<QTreeWidget*>(dlg.Control(IDC_TREE));
        QTreeWidgetItem* video = tree->topLevelItem(1);
        QVERIFY(video != nullptr && video->childCount() == 2);
        // The item is scrolled into view first, then its centre is returned in viewport
        // coordinates.
        const auto centre = [&](QTreeWidgetItem* item) {
            tree->scrollToItem(item);
            return tree->visualItemRect(item).center();
        };

        // Selecting the clip shows its first frame as the thumbnail.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(video->child(0)));
        QCOMPARE(dlg.CurrentPath(), g_pictureDir + QStringLiteral("/MOVI0001.AVI"));
        const CPicture* thumbnail = dlg.Thumbnail()->Preview();
        QVERIFY(thumbnail != nullptr);
        QCOMPARE(thumbnail->GetWidth(), 160);
        QCOMPARE(thumbnail->GetHeight(), 120);
        // The picture is stored bottom-up, so y = 115 of 120 lies near the top of the frame.
        const RgbQuad topLeft = thumbnail->GetPixelColor(4, 115);
        QVERIFY(topLeft.rgbRed > 220 && topLeft.rgbGreen > 220 && topLeft.rgbBlue > 220);

        // A file that is no clip: the message, and the thumbnail stays.
        QString text;
        {
            // Whichever modal opens is answered. A message box is read and confirmed with Ok, and
            // any other window is closed so the test cannot hang.
            ModalAnswer answer([&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    text = box->text();
                    ClickButton(box->button(QMessageBox::Ok));
                } else {
                    modal->close();
                }
            });
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(video->child(1)));
            // The message waits for the double-click interval.
            QTRY_VERIFY(answer.answered());
        }
        QCOMPARE(text, QStringLiteral("Read Avi File fail!"));
        // The same pointer shows the failed file left the earlier thumbnail object in place.
        QCOMPARE(dlg.Thumbnail()->Preview(), thumbnail);
        QVERIFY(dlg.Playback()->Player() == nullptr);

        // A real double click on the good clip opens it paused at its first picture.
        QSignalSpy shown(Video(dlg), &CVideoFrame::frameShown);
        // The double click goes to the window, at the item's centre mapped from viewport to dialog
        // coordinates.
        const QPoint point = tree->viewport()->mapTo(&dlg, centre(video->child(0)));
        QTest::mouseDClick(dlg.windowHandle(), Qt::LeftButton, {}, point);
        QVERIFY(!Video(dlg)->Frame().isNull() || shown.wait(10000));
        QVERIFY(Video(dlg)->isVisible());
        QVERIFY(!dlg.View()->isVisible());
        QVERIFY(dlg.Playback()->Player()->IsPaused());
        QCOMPARE(dlg.StatusBar()->Text(0), QStringLiteral("MOVI0001.AVI"));
    }

    void playStartsOneTimerThatMovesTheSliderAndStopEndsIt()
    {
        const QString path = Clip("ten seconds.avi", {ClipKind::Mjpeg, 64, 48, 300, 30});
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QVERIFY(OpenAndShow(dlg, path));
        QSignalSpy moved(Slider(dlg), &QSlider::valueChanged);
        Click(dlg, IDC_PLAY);
        // Play starts the position timer, whose id must be nonzero.
        const int timer = dlg.Playback()->TimerId();
        QVERIFY(timer != 0);
        Click(dlg, IDC_PLAY);
        // A second Play keeps the same timer instead of starting another.
        QCOMPARE(dlg.Playback()->TimerId(), timer);
        // Two slider moves show the timer firing more than once.
        QVERIFY(moved.wait(10000));
        QVERIFY(moved.wait(10000));
        QVERIFY(Slider(dlg)->value() > 0);
        QVERIFY(dlg.Playback()->Player()->IsRunning());

        Click(dlg, IDC_STOP);
        QCOMPARE(dlg.Playback()->TimerId(), 0);
        QVERIFY(dlg.Playback()->Player()->IsStopped());
        // Stop without a timer only seeks and stops.
        Click(dlg, IDC_STOP);
        QCOMPARE(dlg.Playback()->TimerId(), 0);
        QVERIFY(dlg.Playback()->Player()->IsStopped());
    }

    void skipButtonsMoveByTwoSecondsWithinTheClip()
    {
        // 150 frames at 30 per second: 5 seconds.
        const QString path = Clip("five seconds.avi", {ClipKind::Mjpeg, 64, 48, 150, 30});
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QVERIFY(OpenAndShow(dlg, path));
        // A position may differ from the wanted one by up to one frame, plus 1e-6 for
        // floating-point rounding.
        const double frame = 1.0 / 30;
        struct Step {
            int button;
            double position;
        };
        // The last frame starts one frame before the end: a seek to the end shows it.
        const Step steps[] = {{IDC_FORWARD, 2.0},        {IDC_FORWARD, 4.0},
                              {IDC_FORWARD, 5.0 - frame}, {IDC_BACK, 3.0 - frame},
                              {IDC_FIRST, 0.0},           {IDC_BACK, 0.0},
                              {IDC_LAST, 5.0 - frame},    {IDC_FIRST, 0.0},
                              {IDC_FORWARD, 2.0}};
        // Each click must leave the player paused at the wanted position, with up to ten seconds
        // allowed for the seek.
        for (const Step& step : steps) {
            Click(dlg, step.button);
            QTRY_VERIFY2_WITH_TIMEOUT(dlg.Playback()->Player()->IsPaused()
                                          && qAbs(Position(dlg) - step.position) < frame + 1e-6,
                                      qPrintable(QStringLiteral("button %1: at %2, want %3")
                                                     .arg(step.button)
                                                     .arg(Position(dlg))
                                                     .arg(step.position)),
                                      10000);
        }
    }

    void sliderSeeksOnEveryMove()
    {
        const QString path = Clip("ten seconds.avi", {ClipKind::Mjpeg, 64, 48, 300, 30});
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QVERIFY(OpenAndShow(dlg, path));
        QSlider* slider = Slider(dlg);
        // Focus makes the key presses reach the slider.
        slider->setFocus();
        // End and Home are slider actions like a drag of the thumb.
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(slider->value(), 1000);
        // The bound is ten seconds less two frames: the seek to the end lands at the last frame's
        // start, with one frame of slack.
        QTRY_VERIFY_WITH_TIMEOUT(Position(dlg) > 10.0 - 2.0 / 30, 10000);
        QTest::keyClick(slider, Qt::Key_Home);
        QTRY_COMPARE_WITH_TIMEOUT(Position(dlg), 0.0, 10000);
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(slider, Qt::Key_PageUp);
        // The PageUp presses need only move the slider off 0. The wanted position is read back
        // from its value, with 1000 units spanning the 10 seconds, so 250 gives 2.5 seconds.
        const double want = slider->value() * 10.0 / 1000;
        QVERIFY(slider->value() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(Position(dlg) - want) < 1.0 / 30 + 1e-6, 10000);
    }

    void theEndOfAClipPausesAtItsStartWithTheTimerRunning()
    {
        // 15 frames at 30 per second make the clip end after half a second.
        const QString path = Clip("half a second.avi", {ClipKind::MjpegWithSound, 64, 48, 15, 30});
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QVERIFY(OpenAndShow(dlg, path));
        Click(dlg, IDC_PLAY);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.Playback()->Player()->IsRunning(), 10000);
        // The end: paused, at 0, timer still running, slider back at 0.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.Playback()->Player()->IsPaused() && Position(dlg) == 0.0,
                                 10000);
        // Reaching the end keeps the timer id, unlike Stop.
        QVERIFY(dlg.Playback()->TimerId() != 0);
        QTRY_COMPARE_WITH_TIMEOUT(Slider(dlg)->value(), 0, 10000);
        // Play plays it again from the start.
        Click(dlg, IDC_PLAY);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.Playback()->Player()->IsRunning(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.Playback()->Player()->IsPaused() && Position(dlg) == 0.0,
                                 10000);
    }

    void badClipsDoNotPlayAndTheWindowStaysUsable()
    {
        // The four paths hold no playable video: a text file, an empty file, a clip with sound
        // only, and a file that does not exist.
        QTemporaryDir dir;
        QFile text(dir.filePath("notes.avi"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a clip\n");
        text.close();
        QFile empty(dir.filePath("empty.avi"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const QString sound = dir.filePath("sound only.avi");
        QVERIFY(MakeClip(sound, {ClipKind::SoundOnly, 0, 0, 15, 30}));
        TestDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        for (const QString& path : {text.fileName(), empty.fileName(), sound,
                                    dir.filePath("missing.avi")}) {
            dlg.OpenClip(path);
            // Even a failed open leaves a player object, but no frame is shown.
            QVERIFY(dlg.Playback()->Player() != nullptr);
            QVERIFY(Video(dlg)->Frame().isNull());
            // Every button except Pause is clicked on the failed clip, and none may move the
            // slider.
            for (int id : {IDC_PLAY, IDC_FIRST, IDC_BACK, IDC_FORWARD, IDC_LAST, IDC_STOP})
                Click(dlg, id);
            QCOMPARE(Slider(dlg)->value(), 0);
        }
        // A good clip opens after the bad ones.
        QVERIFY(OpenAndShow(dlg, Clip("after bad.avi", {ClipKind::Mjpeg, 64, 48, 10, 30})));
    }

    void closingWhileAClipPlaysReleasesThePlayerAndTheTimer()
    {
        const QString path = Clip("ten seconds sound.avi", {ClipKind::MjpegWithSound, 64, 48, 300, 30});
        TestDlg dlg;
        bool played = false;
        // The work runs from inside DoModal's event loop, so closing the window ends DoModal while
        // the clip is still playing.
        QTimer::singleShot(0, &dlg, [&] {
            if (OpenAndShow(dlg, path)) {
                QSignalSpy moved(Slider(dlg), &QSlider::valueChanged);
                Click(dlg, IDC_PLAY);
                played = moved.wait(10000) && dlg.Playback()->Player()->IsRunning();
            }
            // The window closes whether or not the clip played, so DoModal always returns.
            dlg.windowHandle()->close();
        });
        dlg.DoModal();
        QVERIFY(played);
        // After DoModal returns, the player must be released and the timer id cleared.
        QCOMPARE(dlg.Playback()->Player(), nullptr);
        QCOMPARE(dlg.Playback()->TimerId(), 0);
    }
};

// QTEST_MAIN builds main for this object, running each private slot as a test, with init before
// each and initTestCase once first.
QTEST_MAIN(PlaybackWindowTest)
#include "playback_window_test.moc"

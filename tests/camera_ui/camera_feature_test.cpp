// The live camera's feature without the main window, over test pattern cameras: what it asks of
// the window (in order) when the live view starts, captures, hands a still over for measuring
// and loses its camera, and the camera commands' states.
#include "camera/ui/camera_feature.h"

#include "camera/live_camera.h"
#include "camera/ui/cliveview.h"
#include "resources/ids.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "tests/test_camera/test_pattern_source.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// From this list the live view is expected to open at 640 x 480, 30 fps (see the pane texts
// below), not at the first entry.
const std::vector<CameraMode> kModes = {
    {1280, 960, 10, 1}, {640, 480, 30, 1}, {320, 240, 30, 1}};

// A window stand-in: the picture area (the live view's place) inside a parent.
struct Area {
    // The frame sits at (10, 40, 600, 450) in an 800 x 600 parent. The tests check that the live
    // view takes the parent and the frame's geometry.
    Area()
    {
        parent.resize(800, 600);
        frame = new QWidget(&parent);
        frame->setGeometry(10, 40, 600, 450);
    }
    QWidget parent;
    QWidget* frame = nullptr;
};

// Writes every request of the feature to the window into log, one line each, in order.
void Record(CCameraFeature& feature, QStringList& log)
{
    // The lambdas capture log by reference and have no context object, so log must outlive the
    // feature. The tests declare it before the feature for this reason.
    QObject::connect(&feature, &CCameraFeature::liveViewStarting,
                     [&log] { log << QStringLiteral("starting"); });
    QObject::connect(&feature, &CCameraFeature::liveViewShown, [&log](bool shown) {
        log << (shown ? QStringLiteral("shown") : QStringLiteral("hidden"));
    });
    QObject::connect(&feature, &CCameraFeature::paneTextRequested,
                     [&log](int pane, const QString& text) {
                         log << QStringLiteral("pane %1: %2").arg(pane).arg(text);
                     });
    QObject::connect(&feature, &CCameraFeature::messageRequested,
                     [&log](const QString& text) { log << QStringLiteral("message: ") + text; });
    // Only file names are logged, so the temporary folder's path never appears in the expected
    // lists.
    QObject::connect(&feature, &CCameraFeature::showInTreeRequested, [&log](const QString& path) {
        log << QStringLiteral("tree: ") + QFileInfo(path).fileName();
    });
    QObject::connect(&feature, &CCameraFeature::openPictureRequested, [&log](const QString& path) {
        log << QStringLiteral("open: ") + QFileInfo(path).fileName();
    });
}

}  // namespace

class CameraFeatureTest : public QObject {
    Q_OBJECT

private slots:
    // Every path used below lies inside m_temp.
    void initTestCase() { QVERIFY(m_temp.isValid()); }

    void init()
    {
        // Each test function gets its own settings file, numbered by m_run, so nothing stored by
        // one test is read by the next.
        SetSettingsStorePath(m_temp.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        // Cleared so the texts compared below do not depend on a language file left by another
        // test.
        g_langFile.clear();
    }

    void commandsFollowTheDevicesTheCommandSetAndTheLiveView()
    {
        Area area;
        auto source = std::make_unique<CTestPatternSource>();
        CTestPatternSource* cameras = source.get();
        CCameraFeature feature(std::move(source), area.frame);
        // The spy is made before Start, so the emission from Start is counted.
        QSignalSpy changed(&feature, &CCameraFeature::commandsChanged);
        feature.Start();
        // With no device, Start emits commandsChanged once and Live Camera is off.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!feature.Commands(true).liveCamera);

        const QString id = cameras->AddDevice(QStringLiteral("Microscope"), kModes);
        // A device's arrival is reported later through the event loop, so QTRY_VERIFY keeps
        // spinning it until the count grows.
        QTRY_VERIFY(changed.count() >= 2);
        QVERIFY(feature.Commands(true).liveCamera);
        // Outside the live view, Live Camera is on only for the command set passed as true.
        // Capture and Live stay off.
        QVERIFY(!feature.Commands(false).liveCamera);
        QVERIFY(!feature.Commands(true).capture);
        QVERIFY(!feature.Commands(true).live);

        // In the live view Live Camera ends it, whatever the command set.
        feature.ToggleLive();
        QVERIFY(feature.IsLive());
        const CCameraFeature::CommandStates live = feature.Commands(false);
        QVERIFY(live.live && live.liveCamera && live.capture);
        QVERIFY(CCameraFeature::KeptWhileLive(ID_FILE_LOAD));
        QVERIFY(CCameraFeature::KeptWhileLive(ID_HELP_ABOUT));
        QVERIFY(!CCameraFeature::KeptWhileLive(ID_IMAGE_ZOOM_IN));
        QVERIFY(!CCameraFeature::KeptWhileLive(ID_FILE_SAVE_AS));

        const int before = changed.count();
        // Removing the camera while live ends the live view, and the commands follow.
        QVERIFY(cameras->RemoveDevice(id));
        QTRY_VERIFY(changed.count() > before && !feature.Commands(true).liveCamera);
        QVERIFY(!feature.IsLive());
    }

    void liveViewCaptureAndMeasureAskTheWindowInOrder()
    {
        Area area;
        auto source = std::make_unique<CTestPatternSource>();
        source->AddDevice(QStringLiteral("Microscope"), kModes);
        QStringList log;
        CCameraFeature feature(std::move(source), area.frame);
        Record(feature, log);
        feature.Start();

        // ToggleLive asks the window synchronously: every request is logged before it returns.
        feature.ToggleLive();
        QCOMPARE(log, (QStringList{"starting", "shown", "pane 0: Microscope", "pane 1: 640X480",
                                    "pane 2: 30 fps"}));
        QVERIFY(feature.IsLive());
        QVERIFY(feature.LiveCamera()->IsRunning());
        // The live view is placed in the frame's parent over the frame's geometry, not inside the
        // frame.
        QCOMPARE(feature.LiveView()->parentWidget(), &area.parent);
        QCOMPARE(feature.LiveView()->geometry(), QRect(10, 40, 600, 450));
        // The live view follows its area.
        area.frame->setGeometry(20, 50, 500, 400);
        // Moving the area does not move the live view by itself; PlaceLiveView must be called.
        feature.PlaceLiveView();
        QCOMPARE(feature.LiveView()->geometry(), QRect(20, 50, 500, 400));

        const QString folder = m_temp.filePath(QStringLiteral("library-%1").arg(m_run));
        log.clear();
        // Capture while live saves the next numbered still into the folder, asks only for it to be
        // shown in the tree, and stays live.
        feature.Capture(folder);
        QCOMPARE(log, QStringList{"tree: DSCI0001.JPG"});
        QVERIFY(QFileInfo::exists(folder + "/DSCI0001.JPG"));
        QVERIFY(feature.IsLive());

        log.clear();
        // CaptureAndMeasure saves DSCI0002.JPG, leaves the live view, then asks for the still to
        // be opened, in that order.
        feature.CaptureAndMeasure(folder);
        QCOMPARE(log, (QStringList{"tree: DSCI0002.JPG", "hidden", "open: DSCI0002.JPG"}));
        QVERIFY(!feature.IsLive());
        QVERIFY(!feature.LiveCamera()->IsRunning());
        // Leaving the live view stops the camera and clears the shown frame.
        QVERIFY(feature.LiveView()->Frame().isNull());

        // Outside the live view nothing is captured.
        log.clear();
        feature.Capture(folder);
        QVERIFY(log.isEmpty());
        // The two files come from the two captures made while live.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void aLostCameraGivesTheAreaBackAndSaysWhy()
    {
        Area area;
        auto source = std::make_unique<CTestPatternSource>();
        CTestPatternSource* cameras = source.get();
        const QString id = cameras->AddDevice(QStringLiteral("Microscope"), kModes);
        QStringList log;
        CCameraFeature feature(std::move(source), area.frame);
        feature.Start();
        feature.ToggleLive();
        QVERIFY(feature.IsLive());
        // Recording starts after the live view is up, so the log holds only what the removal
        // causes.
        Record(feature, log);

        QVERIFY(cameras->RemoveDevice(id));
        QTRY_VERIFY(!feature.IsLive());
        QCOMPARE(log, (QStringList{"hidden", "pane 0: The camera was removed."}));
    }

private:
    // m_run counts init calls and gives each test function its own settings file and library
    // folder.
    QTemporaryDir m_temp;
    int m_run = 0;
};

QTEST_MAIN(CameraFeatureTest)
#include "camera_feature_test.moc"

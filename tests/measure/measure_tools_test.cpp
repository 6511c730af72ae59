// The ten measurement tools in the picture view offscreen, driven by real mouse events through
// the window: the stored points and labels of every kind, the rubber band, label placing, the
// confinement, double clicks that end chains and polygons, refused clicks and cancelling.
#include "image/picture.h"
#include "measure/calibration_store.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/measure_tool.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The window the view lives in; counts the view's news as the main window gets them, from the
// event loop.
class HostWindow : public QWidget {
public:
    int measureEnds = 0;
    int calibrated = 0;

    void Listen(CImageView* view)
    {
        connect(view, &CImageView::measureEnded, this, [this] { ++measureEnds; },
                Qt::QueuedConnection);
        connect(view, &CImageView::calibrated, this, [this] { ++calibrated; },
                Qt::QueuedConnection);
    }
};

// A view whose calibration dialog answers with a distance (or a cancel) chosen by the test.
class AnsweringView : public CImageView {
public:
    bool answer = false;
    double distance = 0.0;
    int asked = 0;

protected:
    bool AskCalibrationDistance(double& d) override
    {
        ++asked;
        d = distance;
        return answer;
    }
};

QList<QPoint> Points(std::initializer_list<QPoint> points)
{
    return QList<QPoint>(points);
}

}  // namespace

class MeasureToolsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<HostWindow> m_host;
    AnsweringView* m_view = nullptr;

    // A 640x480 picture (a 2x2 grey checker of 8-pixel squares) in a view of viewSize, at zoom.
    void Open(QSize viewSize = QSize(700, 520), double zoom = 1.0)
    {
        const QString path = m_dir.filePath(QStringLiteral("p.bmp"));
        if (!QFile::exists(path)) {
            CPicture picture;
            QVERIFY(picture.Create(640, 480, 24, PICTURE_TYPE_BMP));
            // Rows count from the bottom inside the picture; top is the row on the screen.
            for (int top = 0; top < 480; ++top)
                for (int x = 0; x < 640; ++x) {
                    const uint8_t v = ((x / 8 + top / 8) % 2) ? 160 : 96;
                    picture.SetPixelColor(x, 479 - top, RgbQuad{v, v, v, 0});
                }
            QVERIFY(picture.Save(QFile::encodeName(path).constData(), PICTURE_TYPE_BMP));
        }
        m_host = std::make_unique<HostWindow>();
        m_host->resize(viewSize + QSize(20, 20));
        g_zoom = zoom;
        m_view = new AnsweringView;
        m_host->Listen(m_view);
        m_view->SetPath(path);
        m_view->SetFrameSize(viewSize);
        QVERIFY(m_view->Create(m_host.get()));
        m_view->move(10, 10);
        m_view->SetMagnification(60);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    QWindow* Window() const { return m_host->windowHandle(); }
    QPoint At(QPoint p) const { return m_view->mapTo(m_host.get(), p); }
    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Window(), button, {}, At(p));
        QTest::mouseRelease(Window(), button, {}, At(p));
    }
    void Move(QPoint p) { QTest::mouseMove(Window(), At(p)); }
    void DoubleClick(QPoint p) { QTest::mouseDClick(Window(), Qt::LeftButton, {}, At(p)); }
    // Presses at each point with a move to it first, as a hand would.
    void Presses(const QList<QPoint>& points)
    {
        for (QPoint p : points) {
            Move(p);
            Press(p);
        }
    }

private slots:
    void init()
    {
        g_settings = MeasureSettings();
        g_settings.decimals = 3;
        g_calibrationFactor = 0;
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
    }

    void cleanup()
    {
        SetSettingsStorePath(QString());
        m_host.reset();
        m_view = nullptr;
        g_zoom = 1.0;
    }

    // Every kind: the clicks, the stored picture points (label anchor last) and the labels,
    // worked out by hand from the formulas for unit mm, magnification 60, a 640x480 picture at
    // zoom 1 (one window pixel = 0.02963 x 2.368333 / 60 x 10 mm).
    void everyKindStoresItsPointsAndLabels_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPoint>>("presses");
        QTest::addColumn<QList<QPoint>>("stored");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("line") << int(kMeasureLine)
            << Points({{100, 100}, {200, 100}, {250, 300}})
            << Points({{100, 100}, {200, 100}, {250, 300}}) << QStringList{"L:1.170mm"};
        QTest::newRow("point to line") << int(kMeasurePointToLine)
            << Points({{10, 10}, {210, 10}, {110, 60}, {300, 300}})
            << Points({{10, 10}, {210, 10}, {110, 60}, {110, 10}, {300, 300}})
            << QStringList{"L:0.585mm"};
        QTest::newRow("radius circle") << int(kMeasureRadiusCircle)
            << Points({{200, 200}, {249, 200}, {300, 300}})
            << Points({{200, 200}, {249, 200}, {300, 300}})
            << QStringList{"R:0.573mm", "A:1.032mm2", "G:3.601mm"};
        QTest::newRow("diameter circle") << int(kMeasureDiameterCircle)
            << Points({{100, 100}, {200, 100}, {300, 300}})
            << Points({{150, 100}, {100, 100}, {200, 100}, {300, 300}})
            << QStringList{"R:0.585mm", "A:1.074mm2", "G:3.674mm"};
        // Centre (150, 150), radius 50: the three-point circle and the arc through the same
        // points, the arc clicked counter-clockwise on the screen (a quarter circle).
        QTest::newRow("three-point circle") << int(kMeasureThreePointCircle)
            << Points({{100, 150}, {150, 100}, {150, 200}, {300, 300}})
            << Points({{150, 150}, {150, 100}, {100, 150}, {150, 200}, {300, 300}})
            << QStringList{"R:0.585mm", "A:1.074mm2", "G:3.674mm"};
        QTest::newRow("arc") << int(kMeasureArc)
            << Points({{200, 150}, {150, 100}, {100, 150}, {300, 300}})
            << Points({{200, 150}, {150, 100}, {100, 150}, {150, 150}, {300, 300}})
            << QStringList{"R:0.585mm", "Angle:180.00\u00B0", "Arc:157.075"};
        QTest::newRow("three-point angle") << int(kMeasureThreePointAngle)
            << Points({{10, 100}, {100, 100}, {100, 10}, {300, 300}})
            << Points({{10, 100}, {100, 100}, {100, 10}, {300, 300}})
            << QStringList{"90.00\u00B0"};
        QTest::newRow("four-point angle") << int(kMeasureFourPointAngle)
            << Points({{10, 10}, {110, 10}, {200, 50}, {200, 150}, {300, 300}})
            << Points({{10, 10}, {110, 10}, {200, 50}, {200, 150}, {300, 300}})
            << QStringList{"90.00\u00B0"};
    }

    void everyKindStoresItsPointsAndLabels()
    {
        QFETCH(int, tool);
        QFETCH(QList<QPoint>, presses);
        QFETCH(QList<QPoint>, stored);
        QFETCH(QStringList, labels);
        Open();
        m_view->SelectTool(tool);
        // Every press but the last finishes the measurement; the last places the label.
        Presses(presses.mid(0, presses.size() - 1));
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(m_view->Tool()->IsMeasured(), true);
        QCOMPARE(QWidget::mouseGrabber(), m_view);
        // The label follows the mouse, and stays where the last press places it.
        Move(QPoint(350, 350));
        QCOMPARE(g_measurements.Last()->LabelAnchor(), QPoint(350, 350));
        Presses({presses.last()});
        const CMeasureItem& item = *g_measurements.Last();
        QCOMPARE(item.kind, tool);
        QCOMPARE(item.points, stored);
        QCOMPARE(item.labels, labels);
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        // The tool stays selected for the next measurement.
        QVERIFY(m_view->Tool() != nullptr);
        QVERIFY(m_view->Tool()->IsIdle());
    }

    void labelFollowsBetweenPresses()
    {
        Open();
        m_view->SelectTool(kMeasureLine);
        Presses({{100, 100}});
        Move(QPoint(180, 120));
        Presses({{200, 100}});
        Move(QPoint(260, 260));
        Move(QPoint(270, 280));
        QCOMPARE(g_measurements.Last()->LabelAnchor(), QPoint(270, 280));
        Press(QPoint(300, 50));
        QCOMPARE(g_measurements.Last()->points,
                 Points({{100, 100}, {200, 100}, {300, 50}}));
    }

    void chainsEndWithADoubleClick()
    {
        Open();
        m_view->SelectTool(kMeasureContinuousLine);
        // P0, P1 (its label follows), the label placed, P2, then the double click whose press
        // places P2's label at P2 again.
        Presses({{10, 10}, {110, 10}});
        Move(QPoint(60, 30));
        Press(QPoint(60, 30));
        Presses({{120, 100}});
        QCOMPARE(g_measurements.Count(), 0);
        QCOMPARE(m_view->Progress().chainLabels, QStringList({"1.170", "1.059"}));
        DoubleClick(QPoint(120, 100));
        QCOMPARE(g_measurements.Count(), 1);
        const CMeasureItem& item = *g_measurements.Last();
        QCOMPARE(item.kind, int(kMeasureContinuousLine));
        QCOMPARE(item.points,
                 Points({{10, 10}, {110, 10}, {60, 30}, {120, 100}, {120, 100}}));
        QCOMPARE(item.labels, QStringList({"1.170", "1.059"}));
        QVERIFY(m_view->Progress().chain.isEmpty());
        QCOMPARE(m_view->Progress().chainKind, 0);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    void polygonClosesOnlyAfterTwoSingleClicks()
    {
        Open();
        m_view->SelectTool(kMeasurePolygon);
        // A double click as the second click leaves two corners: nothing closes.
        Presses({{10, 10}});
        DoubleClick(QPoint(110, 10));
        QCOMPARE(g_measurements.Count(), 0);
        QCOMPARE(m_view->Progress().chain.size(), 2);
        // Once more a corner, then the double click adds its own corner and closes.
        Presses({{110, 110}});
        DoubleClick(QPoint(10, 110));
        QCOMPARE(g_measurements.Count(), 1);
        const CMeasureItem& item = *g_measurements.Last();
        QCOMPARE(item.kind, int(kMeasurePolygon));
        QCOMPARE(item.points, Points({{10, 10}, {110, 10}, {110, 110}, {10, 110}, {10, 110},
                                      {10, 110}}));
        QCOMPARE(item.labels, QStringList{"A:1.368mm2"});
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QVERIFY(m_view->Tool()->Overlay().IsEmpty());
    }

    // A click that would give no circle is refused; the tool waits for another.
    void clicksWithoutACircleAreRefused_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QPoint>("refused");
        QTest::newRow("circle, collinear") << int(kMeasureThreePointCircle) << QPoint(300, 300);
        QTest::newRow("circle, level with the first") << int(kMeasureThreePointCircle)
                                                      << QPoint(250, 100);
        QTest::newRow("arc, collinear") << int(kMeasureArc) << QPoint(300, 300);
    }

    void clicksWithoutACircleAreRefused()
    {
        QFETCH(int, tool);
        QFETCH(QPoint, refused);
        Open();
        m_view->SelectTool(tool);
        Presses({{100, 100}, {200, 200}, refused});
        QCOMPARE(g_measurements.Count(), 0);
        QVERIFY(!m_view->Tool()->IsIdle());
        QCOMPARE(QWidget::mouseGrabber(), m_view);
        Presses({{100, 200}});
        QCOMPARE(g_measurements.Count(), 1);
    }

    void fourPointAngleShowsNoBandBetweenItsLines()
    {
        Open();
        m_view->SelectTool(kMeasureFourPointAngle);
        Presses({{10, 10}});
        Move(QPoint(50, 40));
        QCOMPARE(m_view->Tool()->Overlay().bandLines, QList<QLine>{QLine(10, 10, 50, 40)});
        Presses({{110, 10}});
        Move(QPoint(300, 200));
        QVERIFY(m_view->Tool()->Overlay().bandLines.isEmpty());
        QCOMPARE(m_view->Tool()->Overlay().marks, QList<QLine>{QLine(10, 10, 110, 10)});
        QCOMPARE(QWidget::mouseGrabber(), m_view);
    }

    // The radius circle keeps the mouse in the largest square around its centre that fits in
    // the visible picture: centre (50, 60) gives a half side of 50.
    void radiusCircleStaysInsideThePicture()
    {
        Open();
        m_view->SelectTool(kMeasureRadiusCircle);
        Presses({{50, 60}});
        Move(QPoint(400, 60));
        Press(QPoint(400, 60));
        QCOMPARE(g_measurements.Last()->points.at(1), QPoint(99, 60));
    }

    void firstPressOutsideThePictureIsIgnored()
    {
        Open(QSize(700, 520));
        m_view->SelectTool(kMeasureLine);
        Presses({{650, 100}, {100, 500}});
        QVERIFY(m_view->Tool()->IsIdle());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // Clicks at the last column and row: at zoom 2 scrolled to the far corner, and at zoom
    // 0.25; the stored points are inside the picture.
    void clicksAtTheFarCorner_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("zoom 2") << 2.0 << QPoint(639, 479);
        QTest::newRow("zoom 0.25") << 0.25 << QPoint(636, 476);
    }

    void clicksAtTheFarCorner()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, stored);
        Open(QSize(300, 200), zoom);
        m_view->SetZoom(zoom);
        m_view->HorizontalBar()->setValue(m_view->HorizontalBar()->maximum());
        m_view->VerticalBar()->setValue(m_view->VerticalBar()->maximum());
        const QRect visible = m_view->VisiblePictureRect();
        QVERIFY(!visible.isEmpty());
        m_view->SelectTool(kMeasureLine);
        Presses({{visible.right() - 20, visible.bottom() - 20}});
        // Far beyond the picture: the point stays at its last column and row.
        Move(QPoint(m_view->width() - 1, m_view->height() - 1));
        Press(QPoint(m_view->width() - 1, m_view->height() - 1));
        QCOMPARE(g_measurements.Last()->points.at(1), stored);
        for (QPoint p : g_measurements.Last()->points) {
            QVERIFY(p.x() >= 0 && p.x() < 640);
            QVERIFY(p.y() >= 0 && p.y() < 480);
        }
    }

    // Cancelling at every stage of every tool: no half item, no grab, nothing in progress, the
    // tool deselected, and the main window told.
    void cancelAtEveryStage_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPoint>>("presses");
        const QList<QPoint> clicks = {{100, 100}, {200, 120}, {150, 220}, {260, 200}, {300, 300}};
        const int counts[] = {2, 3, 3, 2, 2, 3, 3, 3, 3, 4};
        for (int tool = 1; tool <= 10; ++tool) {
            const int needed = counts[tool - 1];
            for (int n = 1; n <= needed; ++n)
                QTest::addRow("tool %d after %d", tool, n) << tool << clicks.mid(0, n);
        }
    }

    void cancelAtEveryStage()
    {
        QFETCH(int, tool);
        QFETCH(QList<QPoint>, presses);
        for (const bool escape : {false, true}) {
            Open();
            g_measurements.Clear();
            m_view->SelectTool(tool);
            Presses(presses);
            Move(QPoint(330, 310));
            if (escape)
                m_view->CancelMeasurement();
            else
                Press(QPoint(330, 310), Qt::RightButton);
            QCOMPARE(g_measurements.Count(), 0);
            QCOMPARE(QWidget::mouseGrabber(), nullptr);
            QVERIFY(m_view->Tool() == nullptr);
            QCOMPARE(m_view->ToolNumber(), 0);
            QVERIFY(m_view->Progress().chain.isEmpty());
            QTRY_COMPARE(m_host->measureEnds, 1);
            cleanup();
        }
    }

    // Cancelling after a measurement is complete keeps it: only a label still being placed goes.
    void cancelKeepsFinishedMeasurements()
    {
        Open();
        m_view->SelectTool(kMeasureLine);
        Presses({{100, 100}, {200, 100}, {250, 250}});
        Press(QPoint(10, 10), Qt::RightButton);
        QCOMPARE(g_measurements.Count(), 1);
    }

    // The rubber band inverts what lies under it: with a red pen the red stays and green and
    // blue are inverted. The band survives a repaint.
    void rubberBandInvertsThePicture()
    {
        Open();
        m_view->SelectTool(kMeasureLine);
        Presses({{100, 40}});
        Move(QPoint(300, 40));
        m_view->repaint();
        const QImage shown = m_view->grab().toImage();
        const QColor under = shown.pixelColor(200, 41 + 10);  // below the band: the picture
        const QColor band = shown.pixelColor(200, 40);
        const int v = (200 / 8 + 40 / 8) % 2 ? 160 : 96;
        QCOMPARE(under.green(), ((200 / 8 + 51 / 8) % 2) ? 160 : 96);
        QCOMPARE(band.red(), v);
        QCOMPARE(band.green(), 255 - v);
        QCOMPARE(band.blue(), 255 - v);
    }

    // A pen width of 0x7fffffff in the store (a damaged or hand-edited file) is read as the
    // widest pen: the first moves of a measurement draw a rubber band 1000 pixels wide, and the
    // stored line keeps that width.
    void storedPenWidthIsLimited()
    {
        const QString store = m_dir.filePath(QStringLiteral("registry.ini"));
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\font]\n"
                   "\"Linewidth\"=dword:7fffffff\n"
                   "\"Linetype\"=dword:00000001\n");
        file.close();
        SetSettingsStorePath(store);
        Open();
        QCOMPARE(g_settings.lineWidth, kMaxPenWidth);
        m_view->SelectTool(kMeasureLine);
        Presses({{100, 40}});
        Move(QPoint(200, 40));
        Move(QPoint(300, 40));
        m_view->repaint();
        const QImage shown = m_view->grab().toImage();
        // Inverted 360 pixels below the band (within half the pen's width), not 540 beyond its end.
        const int v = (200 / 8 + 400 / 8) % 2 ? 160 : 96;
        QCOMPARE(shown.pixelColor(200, 400).green(), 255 - v);
        const int far = (630 / 8 + 470 / 8) % 2 ? 160 : 96;
        QCOMPARE(shown.pixelColor(630, 470).green(), far);
        Presses({{300, 40}, {320, 60}});
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(g_measurements.Last()->penWidth, kMaxPenWidth);
    }

    // Calibration: the line is stored without a label until the distance is known; OK sets the
    // factor s x M x 10 / distance and tells the main window; the label then reads the distance.
    // Cancel leaves the factor and labels the line with the magnification.
    void calibrationMeasuresAgainstTheTypedDistance()
    {
        for (const bool ok : {true, false}) {
            Open();
            m_view->answer = ok;
            m_view->distance = 1.5;
            m_view->SelectTool(kMeasureLine, 1);
            Presses({{100, 100}, {400, 100}});
            QCOMPARE(m_view->asked, 1);
            QCOMPARE(m_view->IsCalibrating(), false);
            const double m = 0.02963 * 2.368333;
            if (ok) {
                QCOMPARE(g_calibrationFactor, 300 * m * 10 / 1.5);
                QCOMPARE(g_measurements.Last()->labels, QStringList{"L:1.500mm"});
                QTRY_COMPARE(m_host->calibrated, 1);
            } else {
                QCOMPARE(g_calibrationFactor, 0.0);
                QCOMPARE(g_measurements.Last()->labels, QStringList{"L:3.509mm"});
            }
            cleanup();
            init();
        }
    }
};

QTEST_MAIN(MeasureToolsTest)
#include "measure_tools_test.moc"

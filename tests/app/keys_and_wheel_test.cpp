// The main window driven by the keyboard and the mouse wheel offscreen: the keys the menus
// show, Return in the library tree, the wheel (Shift sideways, Ctrl zooming around the
// pointer), + and - over the picture, zoom that keeps its place, Fit to Window, the crosshair
// over the picture and what the selected tool waits for in status pane 3. Keys are real key
// presses through Qt Test; wheel turns are wheel events sent to the view under the pointer.
#include "tests/app/first_start.h"
#include "tests/library/library_fixtures.h"

#include "app/app_globals.h"
#include "app/cmaindlg.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "measure/calibration_store.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/picture_feature.h"
#include "measure/view_transform.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

// Receives the URLs the desktop opener is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void openUrl(const QUrl& url) { urls << url; }
};

namespace {

constexpr int kNotch = 120;  // one wheel notch in eighths of a degree

// The picture point under window point p of view, not limited to the picture.
QPoint PictureUnder(const CImageView* view, QPoint p)
{
    return WindowToPicture(p, g_zoom, view->ScrollOffset());
}

}  // namespace

class KeysAndWheelTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_store;
    int m_run = 0;
    std::unique_ptr<CMainDlg> m_dlg;
    UrlCatcher m_urls;

    CImageView* View() const { return m_dlg->View(); }
    QTreeWidget* Tree() const { return qobject_cast<QTreeWidget*>(m_dlg->Control(IDC_TREE)); }
    QString Pane(int index) const { return m_dlg->StatusBar()->Pane(index)->text(); }
    static QString Library(const QString& name) { return g_pictureDir + QLatin1Char('/') + name; }

    // A key (with modifiers) pressed while the tree has the keyboard focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Tree()->setFocus();
        QTest::keyClick(Tree(), key, modifiers);
        QCoreApplication::processEvents();
    }

    // Turns the wheel by notches (positive: away from the user) with the pointer at p.
    void Wheel(QPoint p, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseMove(View(), p);
        QWheelEvent wheel(QPointF(p), QPointF(View()->mapToGlobal(p)), QPoint(),
                          QPoint(0, notches * kNotch), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &wheel);
        QCoreApplication::processEvents();
    }

    QTreeWidgetItem* PictureItem(const QString& name) const
    {
        QTreeWidgetItem* pictures = Tree()->topLevelItem(0);
        for (int i = 0; pictures != nullptr && i < pictures->childCount(); ++i)
            if (pictures->child(i)->text(0) == name)
                return pictures->child(i);
        return nullptr;
    }

    // Ctrl+O, then Return on the picture's line of the tree.
    void OpenWithKeys(const QString& name)
    {
        Key(Qt::Key_O, Qt::ControlModifier);
        QTreeWidgetItem* item = PictureItem(name);
        QVERIFY2(item != nullptr, qPrintable(name));
        Tree()->setCurrentItem(item);
        Key(Qt::Key_Return);
        QVERIFY(View() != nullptr);
        QCOMPARE(View()->Path(), Library(name));
        QVERIFY(View()->HasPicture());
    }

    void Press(QPoint p)
    {
        QTest::mouseMove(View(), p);
        QTest::mousePress(View(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, p);
    }

private slots:
    void initTestCase()
    {
        InitLensoraResources();
        QVERIFY(m_store.isValid());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "openUrl");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        ++m_run;
        ResetToFirstStart(QDir(m_store.path()), m_run);
        m_urls.urls.clear();
        m_dlg = std::make_unique<CMainDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        QDir library(g_pictureDir);
        QVERIFY(library.removeRecursively());
        QVERIFY(QDir().mkpath(g_pictureDir));
        // Larger than the view at every zoom from 0.5 on, so that both bars are there.
        QVERIFY(WriteJpeg(Library(QStringLiteral("DSCI0001.JPG")), 2000, 1500,
                          QColor(90, 120, 150)));
        QVERIFY(WriteJpeg(Library(QStringLiteral("DSCI0002.JPG")), 640, 480,
                          QColor(150, 120, 90)));
    }

    void cleanup()
    {
        m_dlg.reset();
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        g_calibrationFactor = 0.0;
        g_zoom = 1.0;
    }

    void menusShowTheirKeys()
    {
        const struct {
            int popup;
            int id;
            QStringList keys;
        } cases[] = {
            {0, ID_FILE_LOAD, {"Ctrl+O"}},
            {0, ID_FILE_SAVE_AS, {"Ctrl+S"}},
            {0, ID_FILE_UNDO, {"Ctrl+Z"}},
            {0, ID_FILE_REDO, {"Ctrl+Y", "Ctrl+Shift+Z"}},
            {0, ID_FILE_EXIT, {"Ctrl+Q"}},
            {1, ID_IMAGE_ZOOM_IN, {"Ctrl++", "Ctrl+="}},
            {1, ID_IMAGE_ZOOM_OUT, {"Ctrl+-"}},
            {1, ID_IMAGE_FIT_WINDOW, {"Ctrl+0"}},
            {5, ID_HELP_CONTENTS, {"F1"}},
        };
        for (const auto& c : cases) {
            const QAction* item = FindMenuItem(m_dlg->Popup(c.popup), c.id);
            QVERIFY(item != nullptr);
            QStringList keys;
            for (const QKeySequence& key : item->shortcuts())
                keys << key.toString(QKeySequence::PortableText);
            QCOMPARE(keys, c.keys);
        }
        // The menu's texts stay as the language gives them; the key is shown beside them.
        QCOMPARE(FindMenuItem(m_dlg->Popup(0), ID_FILE_LOAD)->text(), QStringLiteral("Load..."));
        QCOMPARE(FindMenuItem(m_dlg->Popup(1), ID_IMAGE_FIT_WINDOW)->text(),
                 QStringLiteral("Fit to Window"));
    }

    // From the first key on: a table of keys and wheel turns over the opened picture, with the
    // zoom, the scroll offsets (or the picture point kept under a window point) and the
    // measurements after each.
    void keysAndWheelTable()
    {
        OpenWithKeys(QStringLiteral("DSCI0001.JPG"));
        QCOMPARE(Pane(0), QStringLiteral("DSCI0001.JPG"));
        g_measurements.Append(std::make_unique<CMeasureItem>());
        g_measurements.Append(std::make_unique<CMeasureItem>());
        // Start in the middle of the picture, so that no zoom below runs into an edge.
        View()->HorizontalBar()->setValue(600);
        View()->VerticalBar()->setValue(400);
        QCOMPARE(View()->ScrollOffset(), QPoint(600, 400));

        const int line = View()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int notch = QApplication::wheelScrollLines() * line;  // window pixels
        const QPoint centre = View()->ClientCentre();
        const QPoint p(100, 80);
        const QPoint q(300, 200);
        struct Row {
            const char* what;
            std::function<void()> act;
            double zoom;
            int shown, undone;
            QPoint scrolled;            // change of the scroll offsets (when keeps is empty)
            std::optional<QPoint> keeps;  // a window point whose picture point stays
        };
        const Row rows[] = {
            {"wheel towards the user", [&] { Wheel(centre, -1); }, 1.0, 2, 0, {0, notch}, {}},
            {"wheel away", [&] { Wheel(centre, 1); }, 1.0, 2, 0, {0, -notch}, {}},
            {"Shift+wheel", [&] { Wheel(centre, -1, Qt::ShiftModifier); }, 1.0, 2, 0,
             {notch, 0}, {}},
            {"Ctrl++", [&] { Key(Qt::Key_Plus, Qt::ControlModifier); }, 1.25, 2, 0, {}, centre},
            {"Ctrl+-", [&] { Key(Qt::Key_Minus, Qt::ControlModifier); }, 1.0, 2, 0, {}, centre},
            {"Ctrl+=", [&] { Key(Qt::Key_Equal, Qt::ControlModifier); }, 1.25, 2, 0, {}, centre},
            {"- over the picture",
             [&] {
                 QTest::mouseMove(View(), p);
                 Key(Qt::Key_Minus);
             },
             1.0, 2, 0, {}, p},
            {"+ over the picture",
             [&] {
                 QTest::mouseMove(View(), p);
                 Key(Qt::Key_Plus);
             },
             1.25, 2, 0, {}, p},
            {"Ctrl+wheel away", [&] { Wheel(q, 1, Qt::ControlModifier); }, 1.5, 2, 0, {}, q},
            {"Ctrl+wheel towards the user", [&] { Wheel(q, -1, Qt::ControlModifier); }, 1.25, 2,
             0, {}, q},
            {"Ctrl+wheel two notches", [&] { Wheel(q, -2, Qt::ControlModifier); }, 0.75, 2, 0,
             {}, q},
            {"Ctrl+Z", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, 0.75, 1, 1, {0, 0}, {}},
            {"Ctrl+Z again", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, 0.75, 0, 2, {0, 0},
             {}},
            {"Ctrl+Y", [&] { Key(Qt::Key_Y, Qt::ControlModifier); }, 0.75, 1, 1, {0, 0}, {}},
            {"Ctrl+Shift+Z", [&] { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
             0.75, 2, 0, {0, 0}, {}},
        };
        for (const Row& row : rows) {
            const QPoint scrollBefore = View()->ScrollOffset();
            const double zoomBefore = g_zoom;
            const QPoint keptBefore = row.keeps ? PictureUnder(View(), *row.keeps) : QPoint();
            row.act();
            const QString where = QString::fromLatin1(row.what);
            QVERIFY2(g_zoom == row.zoom,
                     qPrintable(where + QStringLiteral(": zoom %1").arg(g_zoom)));
            QVERIFY2(g_measurements.Count() == row.shown && g_undoneMeasurements.Count() == row.undone,
                     qPrintable(where));
            if (row.keeps) {
                const QPoint kept = PictureUnder(View(), *row.keeps);
                QVERIFY2((kept - keptBefore).manhattanLength() <= 2,
                         qPrintable(where + QStringLiteral(": (%1, %2) became (%3, %4)")
                                                .arg(keptBefore.x())
                                                .arg(keptBefore.y())
                                                .arg(kept.x())
                                                .arg(kept.y())));
            } else {
                const QPoint expected(int(row.scrolled.x() / zoomBefore),
                                      int(row.scrolled.y() / zoomBefore));
                QVERIFY2(View()->ScrollOffset() - scrollBefore == expected,
                         qPrintable(where + QStringLiteral(": scrolled by (%1, %2)")
                                                .arg((View()->ScrollOffset() - scrollBefore).x())
                                                .arg((View()->ScrollOffset() - scrollBefore).y())));
            }
            QCOMPARE(Pane(2), QStringLiteral("Ratio:%1%").arg(int(g_zoom * 100)));
        }
    }

    void returnInTheTreeOpensAndFileKeysWork()
    {
        Key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(Tree()->topLevelItemCount(), 2);
        // Return on the root item opens nothing and does not close the window.
        QPointer<CImageView> before = View();
        Tree()->setCurrentItem(Tree()->topLevelItem(0));
        Key(Qt::Key_Return);
        QCOMPARE(View(), before.data());
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(m_dlg->CurrentPath(), Library(QStringLiteral("Image")));
        // Return (and the keypad's Enter) on a picture opens it.
        Tree()->setCurrentItem(PictureItem(QStringLiteral("DSCI0002.JPG")));
        Key(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(View()->Path(), Library(QStringLiteral("DSCI0002.JPG")));
        QVERIFY(m_dlg->isVisible());

        // F1: the manual, handed to the desktop's opener (a script of the test on the PATH that
        // notes its argument).
        const QString bin = m_store.filePath(QStringLiteral("bin"));
        const QString opened = m_store.filePath(QStringLiteral("opened.txt"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(WriteBytes(bin + QStringLiteral("/xdg-open"),
                           "#!/bin/sh\necho \"$1\" >> '" + opened.toUtf8() + "'\n"));
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
        Key(Qt::Key_F1);
        QTRY_VERIFY(ReadBytes(opened).endsWith("/help/index.html\n"));
        qputenv("PATH", oldPath);

        // Ctrl+S: Save As, with its message answered.
        const QString saved = Library(QStringLiteral("saved.BMP"));
        m_dlg->Picture()->SetPathQuestion([saved](QWidget*) { return saved; });
        ModalAnswer answer([](QWidget* modal) { modal->close(); });
        Key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(answer.answered() == 1);
        QVERIFY(QFileInfo(saved).size() > 640 * 480 * 3);
        QCOMPARE(m_dlg->Saved(), 1);
        // The window is the active one again once the message has gone.
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));

        // Ctrl+Q: the window closes as by its close button.
        Key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!m_dlg->isVisible());
    }

    void keysWaitWhileAMeasurementHoldsTheMouse()
    {
        OpenWithKeys(QStringLiteral("DSCI0002.JPG"));
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_LINE));
        Press(QPoint(40, 40));
        QVERIFY(View()->IsCapturing());
        Key(Qt::Key_Plus, Qt::ControlModifier);
        Wheel(QPoint(60, 60), 1, Qt::ControlModifier);
        Key(Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(g_zoom, 1.0);
        QVERIFY(m_dlg->isVisible());
        QVERIFY(View()->IsCapturing());
        // Escape ends the measurement; the keys work again.
        Key(Qt::Key_Escape);
        QVERIFY(!View()->IsCapturing());
        Key(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(g_zoom, 1.25);
    }

    void fitToWindowShowsTheWholePicture()
    {
        OpenWithKeys(QStringLiteral("DSCI0001.JPG"));
        View()->HorizontalBar()->setValue(500);
        const double fit = FitZoomLevel(QSize(2000, 1500), View()->size());
        QVERIFY(fit < 1.0);
        Key(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(g_zoom, fit);
        QCOMPARE(View()->ScrollOffset(), QPoint(0, 0));
        QVERIFY(View()->HorizontalBar()->isHidden());
        QVERIFY(View()->VerticalBar()->isHidden());
        QVERIFY(View()->VisiblePictureRect().size() == ZoomedSize(QSize(2000, 1500), fit));
        QCOMPARE(Pane(2), QStringLiteral("Ratio:%1%").arg(int(fit * 100)));
        // Both zoom buttons follow the new level.
        CToolBar* bar = m_dlg->ToolBar();
        QVERIFY(bar->widgetForAction(bar->Action(ID_IMAGE_ZOOM_IN))->isEnabled());
        QCOMPARE(bar->widgetForAction(bar->Action(ID_IMAGE_ZOOM_OUT))->isEnabled(), fit > 0.25);

        // A small picture fits at the largest level, which greys Zoom In.
        Tree()->setCurrentItem(PictureItem(QStringLiteral("DSCI0002.JPG")));
        Key(Qt::Key_Return);
        QCOMPARE(View()->Path(), Library(QStringLiteral("DSCI0002.JPG")));
        const double small = FitZoomLevel(QSize(640, 480), View()->size());
        QVERIFY(m_dlg->OnCommand(ID_IMAGE_FIT_WINDOW));
        QCOMPARE(g_zoom, small);
        QCOMPARE(bar->widgetForAction(bar->Action(ID_IMAGE_ZOOM_IN))->isEnabled(), small < 2.0);

        // Greyed with the zoom commands.
        m_dlg->DisableCommands();
        QVERIFY(!FindMenuItem(m_dlg->Popup(1), ID_IMAGE_FIT_WINDOW)->isEnabled());
        m_dlg->EnableCommands();
        QVERIFY(FindMenuItem(m_dlg->Popup(1), ID_IMAGE_FIT_WINDOW)->isEnabled());
    }

    void zoomCommandsKeepTheCentre()
    {
        OpenWithKeys(QStringLiteral("DSCI0001.JPG"));
        View()->HorizontalBar()->setValue(700);
        View()->VerticalBar()->setValue(500);
        const QPoint centre = View()->ClientCentre();
        for (int id : {ID_IMAGE_ZOOM_IN, ID_IMAGE_ZOOM_IN, ID_IMAGE_ZOOM_OUT, ID_IMAGE_ZOOM_OUT,
                       ID_IMAGE_ZOOM_OUT}) {
            const QPoint before = PictureUnder(View(), centre);
            CToolBar* bar = m_dlg->ToolBar();
            QWidget* button = bar->widgetForAction(bar->Action(id));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            const QPoint after = PictureUnder(View(), centre);
            QVERIFY2((after - before).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("zoom %1: (%2, %3) became (%4, %5)")
                                    .arg(g_zoom)
                                    .arg(before.x())
                                    .arg(before.y())
                                    .arg(after.x())
                                    .arg(after.y())));
        }
        QCOMPARE(g_zoom, 0.75);
    }

    // Pushing the pointer against the view's edge while a measurement holds the mouse scrolls
    // the picture, so that a line longer than the view is measured at 100 %; the points keep
    // their places on the picture.
    void pushingTheEdgeReachesFarPoints_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("125 %") << 1.25;
    }

    void pushingTheEdgeReachesFarPoints()
    {
        QFETCH(double, zoom);
        g_zoom = zoom;
        OpenWithKeys(QStringLiteral("DSCI0001.JPG"));
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_LINE));
        const QSize client = View()->ClientSize();
        const QPoint start(51, 101);
        const QPoint startPicture = View()->PicturePoint(start);
        Press(start);
        QVERIFY(View()->IsCapturing());
        QVERIFY(!View()->IsEdgeScrolling());
        // Past the right edge (over the vertical bar) and held there.
        QTest::mouseMove(View(), QPoint(client.width() + 2, 101));
        QVERIFY(View()->IsEdgeScrolling());
        QTRY_VERIFY_WITH_TIMEOUT(View()->ScrollOffset().x() >= 480, 30000);
        QCOMPARE(View()->ScrollOffset().y(), 0);
        // Back inside, the picture stands still.
        const QPoint end(client.width() - 61, 101);
        QTest::mouseMove(View(), end);
        QVERIFY(!View()->IsEdgeScrolling());
        const int scrolled = View()->ScrollOffset().x();
        QCOMPARE(scrolled % CImageView::kEdgeStep, 0);
        const QPoint endPicture = WindowToPicture(end, zoom, QPoint(scrolled, 0));
        QVERIFY(endPicture.x() - startPicture.x() > ZoomedLength(client.width(), 1.0 / zoom));
        Press(end);
        const CMeasureItem* item = g_measurements.Last();
        QVERIFY(item != nullptr);
        QCOMPARE(item->points.value(0), startPicture);
        QCOMPARE(item->points.value(1), endPicture);
        QVERIFY(item->labels.value(0).startsWith(QStringLiteral("L:")));
        // The label is put down; the edge scrolls no more.
        Press(QPoint(200, 200));
        QVERIFY(!View()->IsCapturing());
        QTest::mouseMove(View(), QPoint(client.width() + 2, 101));
        QVERIFY(!View()->IsEdgeScrolling());
        QCOMPARE(View()->ScrollOffset().x(), scrolled);
    }

    void theRadiusCircleKeepsThePictureStill()
    {
        OpenWithKeys(QStringLiteral("DSCI0001.JPG"));
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_RADIUS_CIRCLE));
        const QSize client = View()->ClientSize();
        Press(QPoint(client.width() - 20, 150));
        QVERIFY(View()->IsCapturing());
        QTest::mouseMove(View(), QPoint(client.width() + 2, 150));
        QVERIFY(!View()->IsEdgeScrolling());
        QCOMPARE(View()->ScrollOffset(), QPoint(0, 0));
    }

    // The wheel during a measurement scrolls by whole steps; the points stay on the picture.
    void wheelDuringAMeasurementKeepsThePoints()
    {
        g_zoom = 1.25;
        OpenWithKeys(QStringLiteral("DSCI0001.JPG"));
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_LINE));
        const QPoint start(51, 201);
        const QPoint startPicture = View()->PicturePoint(start);
        Press(start);
        Wheel(QPoint(100, 100), -3);
        const QPoint scrolled = View()->ScrollOffset();
        QVERIFY(scrolled.y() > 0);
        QCOMPARE(scrolled.y() % 4, 0);
        const QPoint end(151, 101);
        Press(end);
        const CMeasureItem* item = g_measurements.Last();
        QVERIFY(item != nullptr);
        QCOMPARE(item->points.value(0), startPicture);
        QCOMPARE(item->points.value(1), WindowToPicture(end, 1.25, scrolled));
    }

    void crosshairAndWhatTheToolWaitsFor()
    {
        OpenWithKeys(QStringLiteral("DSCI0002.JPG"));
        QCOMPARE(Pane(3), QString());
        QTest::mouseMove(View(), QPoint(50, 50));
        QCOMPARE(View()->cursor().shape(), Qt::ArrowCursor);

        struct Row {
            int command;
            QList<QPoint> presses;
            QStringList hints;  // before the first press and after each
        };
        const Row rows[] = {
            {ID_MEASURE_LINE,
             {{40, 40}, {140, 40}, {200, 100}},
             {"Click the first point", "Click the second point", "Click where the label goes",
              "Click the first point"}},
            {ID_MEASURE_RADIUS_CIRCLE,
             {{150, 150}, {190, 150}},
             {"Click the centre of the circle", "Click a point on the circle",
              "Click where the label goes"}},
            {ID_MEASURE_DOT_LINE,
             {{40, 40}, {140, 40}},
             {"Click the first point", "Click the second point",
              "Click the point whose distance to the line is measured"}},
            {ID_MEASURE_THREE_POINT_ANGLE,
             {{40, 40}, {140, 40}, {140, 140}},
             {"Click the first point", "Click the vertex of the angle", "Click the third point",
              "Click where the label goes"}},
            {ID_MEASURE_FOUR_POINT_ANGLE,
             {{40, 40}, {140, 40}, {40, 140}, {140, 200}},
             {"Click the first point", "Click the second point",
              "Click the first point of the second line",
              "Click the second point of the second line", "Click where the label goes"}},
            {ID_MEASURE_POLYGON,
             {{40, 40}, {140, 40}, {140, 140}},
             {"Click the first point", "Click the next point", "Click the next point",
              "Click the next point, or double-click to close the polygon"}},
            {ID_MEASURE_CONTINUOUS_LINE,
             {{40, 40}, {140, 40}, {150, 60}},
             {"Click the first point", "Click the second point", "Click where the label goes",
              "Click the next point, or double-click to finish"}},
        };
        for (const Row& row : rows) {
            QVERIFY(m_dlg->OnCommand(row.command));
            QCOMPARE(Pane(3), row.hints.first());
            for (int i = 0; i < row.presses.size(); ++i) {
                Press(row.presses[i]);
                QCOMPARE(View()->cursor().shape(), Qt::CrossCursor);
                QCOMPARE(Pane(3), row.hints[i + 1]);
            }
            Key(Qt::Key_Escape);
            QCOMPARE(Pane(3), QString());
        }

        // A filter's busy text takes the pane while it runs; the hint comes back after it.
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_LINE));
        QVERIFY(m_dlg->OnCommand(ID_IMAGE_SMOOTH));
        QCOMPARE(Pane(3), QStringLiteral("Click the first point"));

        // Beside the picture (zoomed out below the view) the pointer is the arrow.
        g_zoom = 0.5;
        QVERIFY(m_dlg->OnCommand(ID_IMAGE_ZOOM_OUT));
        QTest::mouseMove(View(), QPoint(100, 80));
        QCOMPARE(View()->cursor().shape(), Qt::CrossCursor);
        QTest::mouseMove(View(), QPoint(300, 200));
        QCOMPARE(View()->cursor().shape(), Qt::ArrowCursor);

        // In the language's words.
        const QString path = m_store.filePath(QStringLiteral("Spanish1252.ini"));
        QVERIFY(WriteBytes(path, "[Kelvarin]\nHintFirstPoint=Haga clic en el primer punto\n"));
        g_langFile = path;
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_DIAMETER_CIRCLE));
        QCOMPARE(Pane(3), QStringLiteral("Haga clic en el primer punto"));
        g_langFile.clear();
    }
};

QTEST_MAIN(KeysAndWheelTest)
#include "keys_and_wheel_test.moc"

// The picture commands in the main window offscreen: zoom through every level with the toolbar
// states, the image commands and their busy text, a quarter turn in the status panes, undo and
// redo with the tool buttons and the measurement lists, Save As through the real file dialog,
// and the status panes of an opened picture.
#include "tests/app/test_window.h"
#include "tests/support/permission_checks.h"

#include "app/app_globals.h"
#include "app/cstatusbar.h"
#include "app/ctoolbar.h"
#include "image/picture.h"
#include "measure/measure_list.h"
#include "measure/ui/picture_feature.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Each channel depends only on x % 16 and top % 16: red on the row, green on the column and blue
// on both. Inside a picture under 16 by 16 the red and green pair is unique to one position, so a
// test can tell which source pixel is shown. For example, ColourAt(1, 2) is (66, 189, 57). A blue
// sum above 255 wraps modulo 256 through the uint8_t cast: x = 15, top = 15 gives 360, stored as
// 104.
RgbQuad ColourAt(int x, int top)
{
    return RgbQuad{uint8_t(40 + 13 * (top % 16)), uint8_t(200 - 11 * (x % 16)),
                   uint8_t(30 + 17 * (x % 16) + 5 * (top % 16)), 0};
}

bool WritePicture(const QString& path, int width, int height, uint32_t type)
{
    CPicture picture;
    // The picture is always built as a 24-bit BMP in memory, and only Save uses the requested
    // type. So WritePicture(..., PICTURE_TYPE_BMP) writes BMP content even under a ".JPG" name.
    picture.Create(uint32_t(width), uint32_t(height), 24, PICTURE_TYPE_BMP);
    // CPicture rows are addressed from the bottom, as the later GetPixelColor(x, 3 - t) and 479 -
    // y reads also assume. So row `top`, counted from the top, is stored at height - 1 - top, and
    // it shows ColourAt(x, top) at screen row `top`.
    for (int top = 0; top < height; ++top)
        for (int x = 0; x < width; ++x)
            picture.SetPixelColor(x, height - 1 - top, ColourAt(x, top));
    // The result is Save's own success flag; callers that ignore it rely on later reads to fail
    // instead.
    return picture.Save(QFile::encodeName(path).constData(), type);
}

// Renders the whole widget for every call, so a loop over n pixels renders n times. The
// coordinates are widget pixels, not picture pixels.
QRgb Shown(CImageView* view, int x, int y)
{
    return view->grab().toImage().pixel(x, y);
}

// The reserved byte is dropped and qRgb makes the colour opaque, so the result compares directly
// with pixels read back from grab().
QRgb Rgb(RgbQuad c)
{
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// Gives an empty array when the file cannot be opened, so a before and after comparison of a
// missing file still compares equal.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs action on the next modal dialog of type T once it is shown (polled from the event loop
// that the dialog itself runs). The watch ends with the action or when the returned object is
// deleted.
template <class T>
std::unique_ptr<QTimer> WhenModal(std::function<void(T*)> action)
{
    // A 10 ms poll is used because the dialog's own modal loop blocks the caller. The timer keeps
    // firing inside that nested loop until the dialog appears.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, action] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // activeModalWidget can name a dialog that is not yet shown; waiting for isVisible keeps
        // the action from driving child widgets before the dialog is laid out.
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopping before the action makes it run once only, even when the action itself spins
        // another event loop, for example when typing Return opens a nested message box.
        t->stop();
        action(dialog);
    });
    t->start();
    // The connection captures the raw timer pointer, so destroying the returned unique_ptr also
    // ends the watch; a test keeps the pointer alive for as long as the dialog may open.
    return timer;
}

}  // namespace

// Each slot gets a new settings file and a new working folder from init(). cleanup() puts back the
// current folder and empties the global measurement lists and zoom, because these globals outlive
// every window.
class PictureCommandsTest : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case and holds one settings file per test run.
    QTemporaryDir m_store;
    // Counts init() calls so that each test gets its own "registry-N.ini".
    int m_run = 0;
    // Replaced in every init(), which deletes the previous test's folder with all its pictures.
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_oldCurrent;

    // A started window whose start-up view shows the picture "TEST.JPG" (or ".BMP") of the
    // working folder, as the start-up does when that file is there.
    std::unique_ptr<TestDlg> Start(QSize picture = QSize(640, 480), bool withPicture = true)
    {
        // Skipping the write does not hide a TEST.JPG that already exists;
        // zoomWithoutAPictureStillStepsAndTheNextPictureUsesIt relies on that, writing its own JPG
        // first.
        if (withPicture)
            WritePicture(m_work->filePath(QStringLiteral("TEST.JPG")), picture.width(),
                         picture.height(), PICTURE_TYPE_BMP);
        auto dlg = std::make_unique<TestDlg>();
        // OnInitDialog runs first; SetCurrentPath and UpdateStatusPanes then set the file name the
        // panes show.
        dlg->OnInitDialog();
        dlg->SetCurrentPath(m_work->filePath(QStringLiteral("TEST.JPG")));
        dlg->UpdateStatusPanes();
        return dlg;
    }

    // The panes as the tests read them: 0 is the file name, 1 the size text, 2 the zoom ratio, and
    // 3 must be empty after every command.
    static QString Pane(const TestDlg& dlg, int i) { return dlg.StatusBar()->Pane(i)->text(); }

    // Returns the TBSTATE_* flags of the button; the tests compare whole values, so an extra flag
    // such as TBSTATE_PRESSED makes a comparison fail.
    static unsigned State(const TestDlg& dlg, int id) { return dlg.ToolBar()->GetState(id); }

    static void ClickButton(TestDlg& dlg, int id)
    {
        // Clicks the real button widget of the action rather than calling OnCommand, so a disabled
        // action's button takes no click, as the floor-zoom check needs.
        QWidget* button = dlg.ToolBar()->widgetForAction(dlg.ToolBar()->Action(id));
        // QVERIFY returns only from this helper; the calling test goes on, and QTest still records
        // the failure.
        QVERIFY(button != nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        // Resources are set up once for all tests, before any window is created.
        InitLensoraResources();
        QVERIFY(m_store.isValid());
        // Saved so that cleanup() can leave each temporary folder before it is deleted.
        m_oldCurrent = QDir::currentPath();
    }

    void init()
    {
        // A numbered file per test, so settings written by one test never reach the next.
        SetSettingsStorePath(m_store.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        m_work = std::make_unique<QTemporaryDir>();
        QVERIFY(m_work->isValid());
        // Start-up looks for TEST.JPG in the current folder, so each test's own folder must be
        // current.
        QVERIFY(QDir::setCurrent(m_work->path()));
        // g_zoom and g_sizeText are globals that survive a window, as the zoom test at the end of
        // this group shows, so each test starts from zoom 1.0 and no size text.
        g_zoom = 1.0;
        g_sizeText.clear();
    }

    void cleanup()
    {
        QDir::setCurrent(m_oldCurrent);
        // Both lists are global; clearing them makes the counts in undoAndRedo start from the
        // three items it appends.
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        g_zoom = 1.0;
    }

    void anOpenedPictureFillsThePanes()
    {
        auto dlg = Start(QSize(64, 48));
        QVERIFY(dlg->View()->HasPicture());
        // The size text is width "X" height of the loaded picture.
        QCOMPARE(g_sizeText, QStringLiteral("64X48"));
        QCOMPARE(Pane(*dlg, 0), QStringLiteral("TEST.JPG"));
        QCOMPARE(Pane(*dlg, 1), QStringLiteral("64X48"));
        QCOMPARE(Pane(*dlg, 2), QStringLiteral("Ratio:100%"));
        // A BMP (given on the command line) is described the same way.
        dlg->SetCurrentPath(m_work->filePath(QStringLiteral("scan.bmp")));
        dlg->UpdateStatusPanes();
        QCOMPARE(Pane(*dlg, 0), QStringLiteral("scan.bmp"));
        QCOMPARE(Pane(*dlg, 1), QStringLiteral("64X48"));
    }

    void zoomStepsThroughEveryLevelWithTheButtonStates()
    {
        // 640x480 is large enough that a horizontal bar is needed at 2.0 and not needed at 0.25.
        auto dlg = Start(QSize(640, 480));
        CImageView* view = dlg->View();
        // Down from 1.0 to the smallest level by the toolbar button.
        const char* down[] = {"Ratio:75%", "Ratio:50%", "Ratio:25%"};
        // Three steps of 0.25 take the zoom from 1.0 down to the floor: 0.75, 0.5, 0.25.
        for (const char* ratio : down) {
            ClickButton(*dlg, ID_IMAGE_ZOOM_OUT);
            QCOMPARE(Pane(*dlg, 2), QString::fromLatin1(ratio));
        }
        QCOMPARE(g_zoom, 0.25);
        // TBSTATE_INDETERMINATE is the greyed state, and the QAction is disabled along with it.
        QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_OUT), unsigned(TBSTATE_INDETERMINATE));
        QVERIFY(!dlg->ToolBar()->Action(ID_IMAGE_ZOOM_OUT)->isEnabled());
        // At 0.25 the picture is 160x120 on screen, so no horizontal scrolling is needed.
        QVERIFY(view->HorizontalBar()->isHidden());
        // The greyed button takes no clicks; the menu command changes nothing at the end.
        ClickButton(*dlg, ID_IMAGE_ZOOM_OUT);
        // The menu path is checked separately, because it does not pass through the disabled
        // button.
        dlg->OnCommand(ID_IMAGE_ZOOM_OUT);
        QCOMPARE(g_zoom, 0.25);
        QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_OUT), unsigned(TBSTATE_INDETERMINATE));

        // Seven steps up reach 2.0: Zoom Out is enabled by the first, Zoom In greyed by the last.
        const double up[] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
        for (double level : up) {
            ClickButton(*dlg, ID_IMAGE_ZOOM_IN);
            QCOMPARE(g_zoom, level);
            QCOMPARE(Pane(*dlg, 2), QStringLiteral("Ratio:%1%").arg(int(level * 100)));
            // Zoom Out stays enabled after every step up, including the step that reaches 2.0.
            QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_OUT), unsigned(TBSTATE_ENABLED));
        }
        QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_IN), unsigned(TBSTATE_INDETERMINATE));
        // At the ceiling the menu command leaves the zoom at 2.0.
        dlg->OnCommand(ID_IMAGE_ZOOM_IN);
        QCOMPARE(g_zoom, 2.0);
        // The view follows: the picture is twice its size on the screen (around the part that
        // was in the middle of the view).
        QVERIFY(!view->HorizontalBar()->isHidden());
        // Maximum plus page step is the scrollable content width: 640 × 2 = 1280.
        QCOMPARE(view->HorizontalBar()->maximum() + view->HorizontalBar()->pageStep(), 1280);
        const QPoint scroll = view->ScrollOffset();
        // The expected 1 + scroll implies that ScrollOffset counts picture pixels. View pixel 3 at
        // zoom 2 is 3 / 2 = 1 picture pixel past the offset. ColourAt's % 16 keeps this valid for
        // any offset.
        QCOMPARE(Shown(view, 3, 3), Rgb(ColourAt(1 + scroll.x(), 1 + scroll.y())));

        ClickButton(*dlg, ID_IMAGE_ZOOM_OUT);
        // A single step down from the ceiling re-enables Zoom In in both the state and the action.
        QCOMPARE(g_zoom, 1.75);
        QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_IN), unsigned(TBSTATE_ENABLED));
        QVERIFY(dlg->ToolBar()->Action(ID_IMAGE_ZOOM_IN)->isEnabled());

        // EnableCommands enables both whatever the zoom.
        for (int i = 0; i < 6; ++i)
            dlg->OnCommand(ID_IMAGE_ZOOM_OUT);
        QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_OUT), unsigned(TBSTATE_INDETERMINATE));
        dlg->EnableCommands();
        QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_OUT), unsigned(TBSTATE_ENABLED));
        QCOMPARE(State(*dlg, ID_IMAGE_ZOOM_IN), unsigned(TBSTATE_ENABLED));
    }

    void zoomWithoutAPictureStillStepsAndTheNextPictureUsesIt()
    {
        // No picture file is written, and the new folder has none, so the view starts empty.
        auto dlg = Start(QSize(), false);
        QCOMPARE(dlg->View()->Picture(), nullptr);
        // x.jpg does not exist; it only sets the current path without loading anything.
        dlg->SetCurrentPath(m_work->filePath(QStringLiteral("x.jpg")));
        dlg->OnCommand(ID_IMAGE_ZOOM_IN);
        // Zoom steps without a picture, and the ratio pane follows it.
        QCOMPARE(g_zoom, 1.25);
        QCOMPARE(Pane(*dlg, 2), QStringLiteral("Ratio:125%"));
        // The zoom survives the view: a picture opened now is shown at 1.25.
        QVERIFY(WritePicture(m_work->filePath(QStringLiteral("TEST.JPG")), 400, 300,
                             PICTURE_TYPE_JPG));
        // withPicture is false so that Start does not overwrite the JPG just written. The new
        // window loads that file at the 1.25 kept in g_zoom.
        auto second = Start(QSize(400, 300), false);
        QCOMPARE(g_zoom, 1.25);
        QVERIFY(second->View()->HasPicture());
        QCOMPARE(Pane(*second, 2), QStringLiteral("Ratio:125%"));
    }

    void commandsDoNothingWithoutAPicture()
    {
        auto dlg = Start(QSize(), false);
        // Any emission would mean a command started processing without a picture.
        QSignalSpy busy(dlg->Picture(), &CPictureFeature::busyTextChanged);
        for (int id : {ID_IMAGE_FLIP_HORIZONTAL, ID_IMAGE_FLIP_VERTICAL, ID_IMAGE_ROTATE_CW,
                       ID_IMAGE_ROTATE_CCW, ID_IMAGE_SHARPEN, ID_IMAGE_SMOOTH, ID_IMAGE_EMBOSS,
                       ID_COLOUR_GRAYSCALE, ID_COLOUR_INVERT, ID_FILE_UNDO, ID_FILE_REDO})
            QVERIFY(dlg->OnCommand(id));
        QCOMPARE(busy.count(), 0);
        QCOMPARE(Pane(*dlg, 3), QString());
        QCOMPARE(dlg->View()->Picture(), nullptr);
    }

    void imageCommandsChangeTheShownPicture_data()
    {
        QTest::addColumn<int>("id");
        // (-1, -1) marks commands with no single source pixel; those rows are checked by a colour
        // rule instead.
        QTest::addColumn<QPoint>("source");  // the picture pixel now shown at (0, 0)
        QTest::addColumn<bool>("busy");
        // In the 6x4 picture, Flip Horizontal shows at (0, 0) the first pixel of the last row, and
        // Flip Vertical shows the last pixel of the first row.
        QTest::newRow("Flip Horizontal") << ID_IMAGE_FLIP_HORIZONTAL << QPoint(0, 3) << false;
        QTest::newRow("Flip Vertical") << ID_IMAGE_FLIP_VERTICAL << QPoint(5, 0) << false;
        // A quarter turn clockwise brings the bottom-left pixel (0, 3) to the top-left;
        // counter-clockwise brings the top-right pixel (5, 0).
        QTest::newRow("Rotate CW") << ID_IMAGE_ROTATE_CW << QPoint(0, 3) << false;
        QTest::newRow("Rotate CCW") << ID_IMAGE_ROTATE_CCW << QPoint(5, 0) << false;
        QTest::newRow("Grayscale") << ID_COLOUR_GRAYSCALE << QPoint(-1, -1) << false;
        QTest::newRow("Invert") << ID_COLOUR_INVERT << QPoint(-1, -1) << false;
        // Only the three filters are expected to show busy text.
        QTest::newRow("Sharpen") << ID_IMAGE_SHARPEN << QPoint(-1, -1) << true;
        QTest::newRow("Smooth") << ID_IMAGE_SMOOTH << QPoint(-1, -1) << true;
        QTest::newRow("Emboss") << ID_IMAGE_EMBOSS << QPoint(-1, -1) << true;
    }

    void imageCommandsChangeTheShownPicture()
    {
        QFETCH(int, id);
        QFETCH(QPoint, source);
        QFETCH(bool, busy);
        // A 6x4 picture keeps every index below 16, so each position has its own colour at zoom 1.
        auto dlg = Start(QSize(6, 4));
        CImageView* view = dlg->View();
        QSignalSpy spy(dlg->Picture(), &CPictureFeature::busyTextChanged);
        QVERIFY(dlg->OnCommand(id));
        const QRgb first = Shown(view, 0, 0);
        const QRgb original = Rgb(ColourAt(0, 0));
        if (source.x() >= 0) {
            QCOMPARE(first, Rgb(ColourAt(source.x(), source.y())));
        } else if (id == ID_COLOUR_INVERT) {
            QCOMPARE(first, qRgb(255 - qRed(original), 255 - qGreen(original), 255 - qBlue(original)));
        } else if (id == ID_COLOUR_GRAYSCALE) {
            QCOMPARE(qRed(first), qGreen(first));
            QCOMPARE(qGreen(first), qBlue(first));
        } else {
            // A filter: the shown picture is the filtered picture, and differs from the file.
            bool changed = false;
            // One grab is reused for all 24 pixels instead of calling Shown for each one.
            const QImage shown = view->grab().toImage();
            for (int t = 0; t < 4; ++t)
                for (int x = 0; x < 6; ++x) {
                    // Picture rows are read bottom-up, as written: screen row t is picture row 3 -
                    // t.
                    const RgbQuad c = view->Picture()->GetPixelColor(x, 3 - t);
                    QCOMPARE(shown.pixel(x, t), Rgb(c));
                    // The filter only has to change at least one pixel; which pixels change is
                    // left open.
                    changed |= shown.pixel(x, t) != Rgb(ColourAt(x, t));
                }
            QVERIFY(changed);
        }
        if (busy) {
            // The busy text while it ran, cleared after.
            QCOMPARE(spy.count(), 2);
            QCOMPARE(spy.at(0).at(0).toString(),
                     LookUpText(QStringLiteral("Processing"), kTextCapacity, QString()));
            // Guards against both sides being empty, which would make the comparison above pass
            // trivially.
            QVERIFY(!spy.at(0).at(0).toString().isEmpty());
            QCOMPARE(spy.at(1).at(0).toString(), QString());
        } else {
            QCOMPARE(spy.count(), 0);
        }
        QCOMPARE(Pane(*dlg, 3), QString());
    }

    void aQuarterTurnShowsTheTurnedSizeInThePanes()
    {
        auto dlg = Start(QSize(6, 4));
        dlg->OnCommand(ID_IMAGE_ROTATE_CCW);
        // After a quarter turn the size text swaps to width 4 and height 6.
        QCOMPARE(Pane(*dlg, 1), QStringLiteral("4X6"));
        QCOMPARE(g_sizeText, QStringLiteral("4X6"));
        QCOMPARE(dlg->View()->ImageSize().width(), 4);
        QCOMPARE(dlg->View()->ImageSize().height(), 6);
        // The turned picture in its true proportions: 4 wide, 6 high, grey beside it.
        QCOMPARE(Shown(dlg->View(), 3, 5), Rgb(ColourAt(5 - 5, 3)));
        // Column 4 lies just past the 4-wide turned picture, so it shows the view's background
        // colour.
        QCOMPARE(Shown(dlg->View(), 4, 0), qRgb(110, 110, 110));
        // Undo brings back the unturned size in the pane.
        dlg->OnCommand(ID_FILE_UNDO);
        QCOMPARE(Pane(*dlg, 1), QStringLiteral("6X4"));
    }

    void undoAndRedo()
    {
        auto dlg = Start(QSize(6, 4));
        // Three items whose kinds (1, 4, 9) make it visible which item each undo and redo moves.
        for (int kind : {1, 4, 9}) {
            auto item = std::make_unique<CMeasureItem>();
            item->kind = kind;
            g_measurements.Append(std::move(item));
        }
        // Pressed measuring buttons that undo must return to plain enabled.
        dlg->ToolBar()->SetState(ID_MEASURE_LINE, TBSTATE_ENABLED | TBSTATE_PRESSED);
        dlg->ToolBar()->SetState(ID_MEASURE_ARC, TBSTATE_ENABLED | TBSTATE_PRESSED);
        dlg->OnCommand(ID_IMAGE_ROTATE_CW);
        dlg->OnCommand(ID_IMAGE_SHARPEN);

        // One undo does four things: it releases the pressed buttons, moves only the last
        // measurement (kind 9) to the undone list, and restores the picture as opened, undoing
        // both the turn and the filter.
        ClickButton(*dlg, ID_FILE_UNDO);
        QCOMPARE(State(*dlg, ID_MEASURE_LINE), unsigned(TBSTATE_ENABLED));
        QCOMPARE(State(*dlg, ID_MEASURE_ARC), unsigned(TBSTATE_ENABLED));
        QCOMPARE(g_measurements.Count(), 2);
        QCOMPARE(g_undoneMeasurements.Count(), 1);
        QCOMPARE(g_undoneMeasurements.Last()->kind, 9);
        // The picture as opened, size included.
        QCOMPARE(dlg->View()->SizeText(), QStringLiteral("6X4"));
        for (int t = 0; t < 4; ++t)
            for (int x = 0; x < 6; ++x)
                QCOMPARE(Shown(dlg->View(), x, t), Rgb(ColourAt(x, t)));

        // A second undo moves the next measurement, kind 4; the lists act as stacks.
        dlg->OnCommand(ID_FILE_UNDO);
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(g_undoneMeasurements.Last()->kind, 4);

        // The picture is inverted before the redo, so it can show whether redo touches the
        // picture.
        dlg->OnCommand(ID_COLOUR_INVERT);
        // Redo moves kind 4 back from the undone list to the measurements.
        ClickButton(*dlg, ID_FILE_REDO);
        QCOMPARE(g_measurements.Count(), 2);
        QCOMPARE(g_measurements.Last()->kind, 4);
        // Redo leaves the picture alone.
        const QRgb c = Rgb(ColourAt(0, 0));
        QCOMPARE(Shown(dlg->View(), 0, 0), qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)));
    }

    void saveAsAtZoomOneAndAHalfWritesTheZoomedSize()
    {
        auto dlg = Start(QSize(640, 480));
        // Two steps of 0.25 from 1.0 reach 1.5, so the saved size should be 640 × 1.5 = 960 by 480
        // × 1.5 = 720.
        dlg->OnCommand(ID_IMAGE_ZOOM_IN);
        dlg->OnCommand(ID_IMAGE_ZOOM_IN);
        QCOMPARE(g_zoom, 1.5);
        const QString folder = m_work->filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));

        // A name typed without a suffix, with the JPG filter chosen: saved as "shot.JPG".
        QString message;
        QStringList filters;
        QString suffixBefore, suffixAfter;
        // The object names are those of Qt's own widget-based file dialog. When they are missing
        // the dialog is rejected, so OnCommand returns and the comparisons below fail instead of
        // the test waiting forever.
        auto watch1 = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            suffixBefore = dialog->defaultSuffix();
            dialog->setDirectory(folder);
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (types == nullptr || name == nullptr) {
                dialog->reject();
                return;
            }
            types->setFocus();
            // Down in the type list picks the second filter, JPG, which also changes the default
            // suffix that is added to "shot".
            QTest::keyClick(types, Qt::Key_Down);
            suffixAfter = dialog->defaultSuffix();
            name->clear();
            QTest::keyClicks(name, QStringLiteral("shot"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        int templateId = 0;
        // Answers the result box with its OK button; TemplateId shows it is the single-button
        // kind.
        auto watch2 = WhenModal<CMessageDlg>([&](CMessageDlg* box) {
            message = box->m_text;
            templateId = box->TemplateId();
            QTest::mouseClick(box->Button(CMessageDlg::IDOK), Qt::LeftButton);
        });
        // Both watches fire inside the modal loops this call runs, so every captured value is set
        // when it returns.
        dlg->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(filters, (QStringList{QStringLiteral("BMP Files(*.BMP)"),
                                       QStringLiteral("JPG Files(*.JPG)")}));
        QCOMPARE(suffixBefore, QStringLiteral("BMP"));
        QCOMPARE(suffixAfter, QStringLiteral("JPG"));
        QCOMPARE(message, QStringLiteral("Saved Successfully"));
        QCOMPARE(dlg->Saved(), 1);
        QCOMPARE(templateId, int(CMessageDlg::IDD_OK));
        const QString saved = folder + QStringLiteral("/shot.JPG");
        CPicture picture(QFile::encodeName(saved).constData(), PICTURE_TYPE_JPG);
        QVERIFY(picture.IsValid());
        QCOMPARE(picture.GetWidth(), 960);
        QCOMPARE(picture.GetHeight(), 720);

        // The same name again under the BMP filter: "shot.BMP" beside it.
        auto watch3 = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(folder);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->clear();
            QTest::keyClicks(name, QStringLiteral("shot"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        auto watch4 = WhenModal<CMessageDlg>([&](CMessageDlg* box) {
            message = box->m_text;
            QTest::mouseClick(box->Button(CMessageDlg::IDOK), Qt::LeftButton);
        });
        dlg->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(message, QStringLiteral("Saved Successfully"));
        CPicture bmp(QFile::encodeName(folder + QStringLiteral("/shot.BMP")).constData(),
                     PICTURE_TYPE_BMP);
        QCOMPARE(bmp.GetWidth(), 960);
        QCOMPARE(bmp.GetHeight(), 720);
    }

    void saveAsAsksBeforeReplacingAFile()
    {
        auto dlg = Start(QSize(64, 48));
        const QString target = m_work->filePath(QStringLiteral("old.BMP"));
        QVERIFY(WritePicture(target, 10, 10, PICTURE_TYPE_BMP));
        const QByteArray before = ReadAll(target);
        // Declared here so the inner watch, created inside the file dialog's action, stays alive
        // while the replace question is open.
        std::unique_ptr<QTimer> question;
        QString asked;
        // Types the existing name and answers the replace question; after No the file dialog
        // stays open and is cancelled.
        const auto typeExistingName = [&](QMessageBox::StandardButton answer) {
            // The answer is captured by value because typeExistingName's parameter is gone by the
            // time the dialog opens.
            return WhenModal<QFileDialog>([&, answer](QFileDialog* dialog) {
                dialog->setDirectory(m_work->path());
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (name == nullptr) {
                    dialog->reject();
                    return;
                }
                // Set up before Return is typed, because the question opens inside the nested loop
                // that keyClick starts.
                question = WhenModal<QMessageBox>([&, answer, dialog](QMessageBox* box) {
                    asked = box->text();
                    box->button(answer)->click();
                    // After No the file dialog stays open; rejecting it on the next event-loop
                    // turn, once the box has closed, lets OnCommand return.
                    if (answer == QMessageBox::No)
                        QTimer::singleShot(0, dialog, &QDialog::reject);
                });
                name->clear();
                QTest::keyClicks(name, QStringLiteral("old.BMP"));
                QTest::keyClick(name, Qt::Key_Return);
            });
        };
        bool messageShown = false;
        {
            auto files = typeExistingName(QMessageBox::No);
            auto messages = WhenModal<CMessageDlg>([&](CMessageDlg* box) {
                messageShown = true;
                box->reject();
            });
            dlg->OnCommand(ID_FILE_SAVE_AS);
        }
        QVERIFY(asked.contains(QStringLiteral("old.BMP")));
        // After No the file keeps its exact bytes, nothing counts as saved, and no result message
        // appears.
        QCOMPARE(ReadAll(target), before);
        QCOMPARE(dlg->Saved(), 0);
        QVERIFY(!messageShown);

        asked.clear();
        QString message;
        {
            auto files = typeExistingName(QMessageBox::Yes);
            auto messages = WhenModal<CMessageDlg>([&](CMessageDlg* box) {
                message = box->m_text;
                QTest::mouseClick(box->Button(CMessageDlg::IDOK), Qt::LeftButton);
            });
            dlg->OnCommand(ID_FILE_SAVE_AS);
        }
        QVERIFY(asked.contains(QStringLiteral("old.BMP")));
        QCOMPARE(message, QStringLiteral("Saved Successfully"));
        QCOMPARE(dlg->Saved(), 1);
        CPicture replaced(QFile::encodeName(target).constData(), PICTURE_TYPE_BMP);
        // The replacement holds the 64-wide picture, not the old 10-wide file.
        QCOMPARE(replaced.GetWidth(), 64);
    }

    void saveAsIntoAReadOnlyFolderFailsAndKeepsTheOldFile()
    {
        auto dlg = Start(QSize(64, 48));
        const QString folder = m_work->filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/old.BMP");
        QVERIFY(WritePicture(target, 10, 10, PICTURE_TYPE_BMP));
        const QByteArray before = ReadAll(target);
        // Owner read and execute only: the file can be read but nothing in the folder can be
        // written.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // A path function replaces the file dialog, so no QFileDialog opens and the target is
        // returned directly.
        dlg->Picture()->SetPathQuestion([&](QWidget*) { return target; });
        QString message;
        auto watch9 = WhenModal<CMessageDlg>([&](CMessageDlg* box) {
            message = box->m_text;
            QTest::mouseClick(box->Button(CMessageDlg::IDOK), Qt::LeftButton);
        });
        {
            PermissionChecksOn checks;
            dlg->OnCommand(ID_FILE_SAVE_AS);
        }
        // Write permission is restored before any comparison, since a failing QCOMPARE returns at
        // once and would leave the folder locked for the temporary directory's removal.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
        QCOMPARE(message, QStringLiteral("Save failed"));
        QCOMPARE(dlg->Saved(), 0);
        QCOMPARE(ReadAll(target), before);
        // No temporary or partial file is left beside the old one.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.BMP")});

        // A name with another ending writes nothing and fails too.
        dlg->Picture()->SetPathQuestion([&](QWidget*) { return m_work->filePath(QStringLiteral("x.png")); });
        auto watch10 = WhenModal<CMessageDlg>([&](CMessageDlg* box) {
            message = box->m_text;
            QTest::mouseClick(box->Button(CMessageDlg::IDOK), Qt::LeftButton);
        });
        dlg->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(message, QStringLiteral("Save failed"));
        QVERIFY(!QFile::exists(m_work->filePath(QStringLiteral("x.png"))));
    }

    // Save As starts in the library picture folder with the opened picture's name and
    // "_measured" proposed; under the JPG filter the proposal becomes a JPG, and once saved into
    // the listed library the tree shows it selected. "Full resolution" is offered, off.
    void saveAsStartsInTheLibraryWithAProposedName()
    {
        auto dlg = Start(QSize(64, 48), false);
        // The library picture folder is emptied and made again, so the tree and the proposed name
        // depend only on this test's file.
        QVERIFY(QDir(g_pictureDir).removeRecursively());
        QVERIFY(QDir().mkpath(g_pictureDir));
        const QString opened = g_pictureDir + QStringLiteral("/DSCI0001.JPG");
        QVERIFY(WritePicture(opened, 64, 48, PICTURE_TYPE_JPG));
        dlg->OnCommand(ID_FILE_LOAD);
        dlg->OpenPicture(opened);
        QVERIFY(dlg->View()->HasPicture());
        QString folder, proposed, proposedAsJpg, boxText;
        bool boxChecked = true;
        // Reads the proposal first, then switches to the JPG filter and reads it again; Return
        // accepts the name as proposed.
        auto files = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            folder = dialog->directory().absolutePath();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* full = dialog->findChild<QCheckBox*>(QStringLiteral("fullResolution"));
            if (name == nullptr || types == nullptr || full == nullptr) {
                dialog->reject();
                return;
            }
            proposed = name->text();
            boxText = full->text();
            boxChecked = full->isChecked();
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            proposedAsJpg = name->text();
            QTest::keyClick(name, Qt::Key_Return);
        });
        // done(IDOK) closes the result box without clicking a button.
        auto message = WhenModal<CMessageDlg>([](CMessageDlg* box) { box->done(CMessageDlg::IDOK); });
        dlg->OnCommand(ID_FILE_SAVE_AS);
        QCOMPARE(folder, QDir(g_pictureDir).absolutePath());
        QCOMPARE(proposed, QStringLiteral("DSCI0001_measured.BMP"));
        QCOMPARE(proposedAsJpg, QStringLiteral("DSCI0001_measured.JPG"));
        QCOMPARE(boxText, QStringLiteral("Full resolution"));
        QVERIFY(!boxChecked);
        QCOMPARE(dlg->Saved(), 1);
        QVERIFY(QFile::exists(g_pictureDir + QStringLiteral("/DSCI0001_measured.JPG")));
        // The saved file becomes the tree's current item.
        auto* tree = qobject_cast<QTreeWidget*>(dlg->Control(IDC_TREE));
        QVERIFY(tree->currentItem() != nullptr);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("DSCI0001_measured.JPG"));
        // Saving under a new name leaves the view on the opened picture's path.
        QCOMPARE(dlg->View()->Path(), opened);
    }

    // "Full resolution" at zoom 0.5: the picture at its own size, the line at its place on it.
    void fullResolutionSavesThePictureAtItsOwnSize()
    {
        auto dlg = Start(QSize(640, 480));
        // Two steps down give 0.5, so view coordinates double to become picture coordinates.
        dlg->OnCommand(ID_IMAGE_ZOOM_OUT);
        dlg->OnCommand(ID_IMAGE_ZOOM_OUT);
        QCOMPARE(g_zoom, 0.5);
        dlg->OnCommand(ID_MEASURE_LINE);
        // View (50, 50) and (150, 50) are picture (100, 100) and (300, 100).
        for (QPoint p : {QPoint(50, 50), QPoint(150, 50), QPoint(100, 150)}) {
            QTest::mouseMove(dlg->View(), p);
            QTest::mousePress(dlg->View(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(dlg->View(), Qt::LeftButton, {}, p);
        }
        QCOMPARE(g_measurements.Count(), 1);
        const QString target = m_work->filePath(QStringLiteral("full.BMP"));
        auto files = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* full = dialog->findChild<QCheckBox*>(QStringLiteral("fullResolution"));
            if (name == nullptr || full == nullptr) {
                dialog->reject();
                return;
            }
            // The click lands near the check box's left edge, where its indicator is, which
            // switches it on.
            QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(6, full->height() / 2));
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        });
        auto message = WhenModal<CMessageDlg>([](CMessageDlg* box) { box->done(CMessageDlg::IDOK); });
        dlg->OnCommand(ID_FILE_SAVE_AS);
        CPicture saved(QFile::encodeName(target).constData(), PICTURE_TYPE_BMP);
        QVERIFY(saved.IsValid());
        // Full resolution writes 640x480 at zoom 0.5, not 320x240.
        QCOMPARE(saved.GetWidth(), 640);
        QCOMPARE(saved.GetHeight(), 480);
        // Checks the three rows around `top` for a strong red, allowing for the drawn line's
        // thickness. Rows are read bottom-up, as 479 - y.
        const auto redAround = [&saved](int x, int top) {
            for (int y = top - 1; y <= top + 1; ++y) {
                const RgbQuad c = saved.GetPixelColor(x, 479 - y);
                if (c.rgbRed > 200 && c.rgbGreen < 60 && c.rgbBlue < 60)
                    return true;
            }
            return false;
        };
        // Points 110 to 290 lie on the line from x 100 to 300 at picture scale, while 90 and 310
        // lie past its ends. A line drawn at view scale, from 50 to 150, would fail both checks.
        for (int x : {110, 200, 290})
            QVERIFY2(redAround(x, 100), qPrintable(QString::number(x)));
        for (int x : {90, 310})
            QVERIFY2(!redAround(x, 100), qPrintable(QString::number(x)));
    }

    // Save As under the opened picture's own name: when its size would change, the question
    // names both sizes (and Qt's general question is not asked too); Cancel keeps the file.
    // At the same size Qt's general question asks as for any existing file.
    void saveAsOverTheOpenedPictureNamesTheSizes_data()
    {
        QTest::addColumn<bool>("zoomOut");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QSize>("size");
        // One step out gives 0.75: 640 × 0.75 = 480 and 480 × 0.75 = 360.
        const QString resized =
            QStringLiteral("Replace TEST.JPG? Its size changes from 640x480 to 480x360.");
        QTest::newRow("75 %, replaced") << true << false << true << resized << QSize(480, 360);
        // An empty QSize marks the kept case, in which the file must stay unchanged.
        QTest::newRow("75 %, kept") << true << false << false << resized << QSize();
        QTest::newRow("75 %, full resolution")
            << true << true << true << QStringLiteral("general") << QSize(640, 480);
        QTest::newRow("100 %") << false << false << true << QStringLiteral("general")
                               << QSize(640, 480);
    }

    void saveAsOverTheOpenedPictureNamesTheSizes()
    {
        QFETCH(bool, zoomOut);
        QFETCH(bool, full);
        QFETCH(bool, ok);
        QFETCH(QString, question);
        QFETCH(QSize, size);
        auto dlg = Start(QSize(640, 480));
        // The target is the very file the window opened.
        const QString target = m_work->filePath(QStringLiteral("TEST.JPG"));
        const QByteArray before = ReadAll(target);
        if (zoomOut)
            dlg->OnCommand(ID_IMAGE_ZOOM_OUT);
        auto files = WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("fullResolution"));
            if (name == nullptr || box == nullptr) {
                dialog->reject();
                return;
            }
            box->setChecked(full);
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Every question and message in turn: the size question (answered ok), Qt's general
        // one (Yes), the result message (OK).
        QStringList asked;
        // Unlike WhenModal this timer keeps running, so it answers every modal window in turn
        // during the one Save As.
        QTimer answers;
        connect(&answers, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool())
                return;
            // The property marks a window as handled, so a window still visible on a later tick is
            // not answered twice.
            modal->setProperty("answered", true);
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked << QStringLiteral("general");
                box->button(QMessageBox::Yes)->click();
            } else if (auto* message = qobject_cast<CMessageDlg*>(modal)) {
                // Only the OK/Cancel box is the size question; any other CMessageDlg is the result
                // message.
                if (message->TemplateId() == CMessageDlg::IDD_OK_CANCEL) {
                    asked << message->m_text;
                    message->done(ok ? CMessageDlg::IDOK : CMessageDlg::IDCANCEL);
                } else {
                    message->done(CMessageDlg::IDOK);
                }
            }
        });
        answers.start(10);
        dlg->OnCommand(ID_FILE_SAVE_AS);
        // Exactly one question per row: either the size question or Qt's general one, never both.
        QCOMPARE(asked, QStringList{question});
        // QSize() is invalid and counts as empty, which selects the kept case.
        if (size.isEmpty()) {
            QCOMPARE(ReadAll(target), before);
            QCOMPARE(dlg->Saved(), 0);
        } else {
            CPicture saved(QFile::encodeName(target).constData(), PICTURE_TYPE_JPG);
            QVERIFY(saved.IsValid());
            QCOMPARE(QSize(int(saved.GetWidth()), int(saved.GetHeight())), size);
            QCOMPARE(dlg->Saved(), 1);
        }
    }
};

// QTEST_MAIN creates the application that every widget test here needs.
QTEST_MAIN(PictureCommandsTest)
#include "picture_commands_test.moc"

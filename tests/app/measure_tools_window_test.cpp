// The ten measurement tools through the main window offscreen, as a user works: a camera
// picture opened from the library tree, the tool chosen by its toolbar button or its menu
// item, real presses, moves and double clicks on the view, the labels in the unit and decimals
// of the settings; the check before a tool starts (calibration edit 1006, magnification edit
// 1004, "Please input the zoomIn scale!"), the order in which the tool buttons are released
// and pressed, and cancelling by the right button and by Escape.
#include "tests/app/first_start.h"
#include "tests/library/library_fixtures.h"
#include "tests/support/permission_checks.h"
#include "tests/support/when_modal.h"

#include "app/app_globals.h"
#include "app/cmaindlg.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "measure/calibration_store.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "image/picture.h"
#include "measure/ui/calibration_dialog.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/measure_tool.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "settings/ui/clabelfontdlg.h"
#include "settings/ui/csettingdlg.h"
#include "ui_common/cmessagedlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <memory>

namespace {

// The ten tool commands in the order the window releases their buttons.
const QList<int> kToolCommands = {
    ID_MEASURE_LINE,          ID_MEASURE_CONTINUOUS_LINE,    ID_MEASURE_DOT_LINE,
    ID_MEASURE_RADIUS_CIRCLE, ID_MEASURE_DIAMETER_CIRCLE,    ID_MEASURE_THREE_POINT_CIRCLE,
    ID_MEASURE_ARC,           ID_MEASURE_POLYGON,            ID_MEASURE_THREE_POINT_ANGLE,
    ID_MEASURE_FOUR_POINT_ANGLE,
};

// What the hand does on the view, in view pixels: a press (with a move to it first), or a
// double click (a press, a release and the second press that the window reports as the double
// click).
struct Step {
    QPoint at;
    bool doubleClick = false;
};
using Steps = QList<Step>;

Steps Presses(std::initializer_list<QPoint> points)
{
    Steps steps;
    for (QPoint p : points)
        steps.append(Step{p, false});
    return steps;
}

// While it lives, answers the calibration dialog with the distances of answers in turn (typed
// with real keys, then OK) and closes every message dialog with OK, keeping its text. The
// clicks are made from the event loop, so that a message the OK button raises is answered too.
class CalibrationAnswers : public QObject {
public:
    explicit CalibrationAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(5);
    }
    QStringList messages;
    int asked = 0;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal == m_busy)
            return;
        if (auto* message = qobject_cast<CMessageDlg*>(modal)) {
            messages << message->TextControl()->toPlainText();
            Later(message, message->Button(CMessageDlg::IDOK));
        } else if (auto* dialog = qobject_cast<CCalibrationDlg*>(modal)) {
            ++asked;
            if (m_answers.isEmpty()) {
                Later(dialog, dialog->Button(CCalibrationDlg::IDCANCEL));
                return;
            }
            QLineEdit* edit = dialog->DistanceEdit();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, m_answers.takeFirst());
            Later(dialog, dialog->Button(CCalibrationDlg::IDOK));
        }
    }
    // Clicks button once this tick has returned; dialog counts as answered until then.
    void Later(QWidget* dialog, QWidget* button)
    {
        m_busy = dialog;
        const int token = ++m_token;
        QTimer::singleShot(0, this, [this, token, button = QPointer<QWidget>(button)] {
            if (button != nullptr)
                ClickButton(button);
            // A later answer made meanwhile (inside the click) keeps its own mark.
            if (m_token == token)
                m_busy = nullptr;
        });
    }

    QStringList m_answers;
    QTimer m_timer;
    QPointer<QWidget> m_busy;
    int m_token = 0;
};

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The settings dialog's controls, clicked and typed as a hand does.
void ClickBox(CSettingDlg* dialog, int id)
{
    auto* box = qobject_cast<QCheckBox*>(dialog->Control(id));
    QVERIFY(box != nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void ClickDialogButton(CSettingDlg* dialog, int id)
{
    auto* button = qobject_cast<QPushButton*>(dialog->Control(id));
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TypeWidth(CSettingDlg* dialog, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(dialog->Control(IDC_LINE_WIDTH));
    QVERIFY(edit != nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

bool IsRed(QColor c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// The red pixels of image inside area, as their bounding box and count.
QRect RedBox(const QImage& image, const QRect& area, int* count = nullptr)
{
    QRect box;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsRed(image.pixelColor(x, y))) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count != nullptr)
        *count = n;
    return box;
}

}  // namespace

Q_DECLARE_METATYPE(Steps)

class MeasureToolsWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_store;
    int m_run = 0;
    std::unique_ptr<CMainDlg> m_dlg;

    CImageView* View() const { return m_dlg->View(); }
    CToolBar* Bar() const { return m_dlg->ToolBar(); }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dlg->Control(id)); }

    static QString Library(const QString& name) { return g_pictureDir + QLatin1Char('/') + name; }

    // Load, then a double click on the picture's line of the tree.
    void OpenFromTree(const QString& name)
    {
        ClickToolButton(ID_FILE_LOAD);
        auto* tree = qobject_cast<QTreeWidget*>(m_dlg->Control(IDC_TREE));
        QVERIFY(tree != nullptr);
        QTreeWidgetItem* pictures = tree->topLevelItem(0);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; pictures != nullptr && i < pictures->childCount(); ++i)
            if (pictures->child(i)->text(0) == name)
                item = pictures->child(i);
        QVERIFY2(item != nullptr, qPrintable(name));
        tree->scrollToItem(item);
        const QPoint centre = tree->visualItemRect(item).center();
        QTest::mouseDClick(m_dlg->windowHandle(), Qt::LeftButton, {},
                           tree->viewport()->mapTo(m_dlg.get(), centre));
        QVERIFY(View() != nullptr);
        QCOMPARE(View()->Path(), Library(name));
        QVERIFY(View()->HasPicture());
    }

    void ClickToolButton(int id)
    {
        QWidget* button = Bar()->widgetForAction(Bar()->Action(id));
        QVERIFY(button != nullptr);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Opens the Measurement menu with a click on the menu bar and clicks the item of id.
    void ClickMenuItem(int id)
    {
        QMenuBar* bar = m_dlg->MenuBar();
        QMenu* measure = m_dlg->Popup(3);
        QVERIFY(bar != nullptr && measure != nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(measure->menuAction()).center());
        QTRY_VERIFY(measure->isVisible());
        QAction* item = FindMenuItem(measure, id);
        QVERIFY(item != nullptr && item->isEnabled());
        // The pointer comes over the item (which makes it the current one), then clicks it.
        QWindow* popup = measure->windowHandle();
        QVERIFY(popup != nullptr);
        const QPoint at = measure->actionGeometry(item).center();
        QTest::mouseMove(popup, at);
        QTRY_COMPARE(measure->activeAction(), item);
        QTest::mouseClick(popup, Qt::LeftButton, {}, at);
        QTRY_VERIFY(!measure->isVisible());
    }

    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseMove(View(), p);
        QTest::mousePress(View(), button, {}, p);
        QTest::mouseRelease(View(), button, {}, p);
    }

    void DoubleClick(QPoint p)
    {
        QTest::mouseDClick(m_dlg->windowHandle(), Qt::LeftButton, {}, View()->mapTo(m_dlg.get(), p));
    }

    void Run(const Steps& steps)
    {
        for (const Step& step : steps) {
            if (step.doubleClick)
                DoubleClick(step.at);
            else
                Press(step.at);
        }
    }

    // The tool buttons shown pressed.
    QList<int> PressedTools() const
    {
        QList<int> pressed;
        for (int id : kToolCommands)
            if (Bar()->Action(id)->isChecked())
                pressed.append(id);
        return pressed;
    }

private slots:
    void initTestCase()
    {
        InitLensoraResources();
        QVERIFY(m_store.isValid());
        qRegisterMetaType<Steps>();
    }

    void init()
    {
        ++m_run;
        ResetToFirstStart(QDir(m_store.path()), m_run);
        m_dlg = std::make_unique<CMainDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        QVERIFY(ClearLibraryAndCalibration());
        QVERIFY(WriteJpeg(Library(QStringLiteral("DSCI0007.JPG")), 640, 480, QColor(120, 130, 140)));
        OpenFromTree(QStringLiteral("DSCI0007.JPG"));
        // The tools below click within 360 x 320 view pixels at zoom 1, unscrolled.
        QVERIFY(View()->VisiblePictureRect().contains(QRect(0, 0, 360, 320)));
    }

    void cleanup()
    {
        m_dlg.reset();
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        g_calibrationFactor = 0.0;
        g_zoom = 1.0;
    }

    // Every tool from its command: the stored picture points (label anchor last) and labels,
    // worked out by hand from the formulas for a 640x480 picture at zoom 1 (picture factor
    // 2.368333), magnification 60 from edit 1004 or the factor shown in edit 1006.
    void everyToolThroughTheWindow_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("factorShown");  // edit 1006
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QList<QPoint>>("stored");
        QTest::addColumn<QStringList>("labels");

        // 100 px x 0.002963 x 2.368333 x 10 / 60 = 0.116956 cm.
        QTest::newRow("line, cm, 4") << ID_MEASURE_LINE << false << "cm" << 4 << ""
            << Presses({{100, 100}, {200, 100}, {250, 300}})
            << QList<QPoint>{{100, 100}, {200, 100}, {250, 300}} << QStringList{"L:0.1170cm"};
        // Edit 1006 comes first: the divisor is its 120.0, half of the magnification's length.
        QTest::newRow("line, calibrated 120.0") << ID_MEASURE_LINE << true << "mm" << 3 << "120.0"
            << Presses({{100, 100}, {200, 100}, {250, 300}})
            << QList<QPoint>{{100, 100}, {200, 100}, {250, 300}} << QStringList{"L:0.585mm"};
        // Segments of 100 and sqrt(8200) px without unit; the double click's first press
        // places the second label at its end.
        QTest::newRow("continuous line, mm, 2") << ID_MEASURE_CONTINUOUS_LINE << true << "mm" << 2
            << "" << Steps{{{10, 10}}, {{110, 10}}, {{60, 30}}, {{120, 100}}, {{120, 100}, true}}
            << QList<QPoint>{{10, 10}, {110, 10}, {60, 30}, {120, 100}, {120, 100}}
            << QStringList{"1.17", "1.06"};
        // Foot (110, 10), distance 50 px: 50 x 1.1665354 x 2.368333 x 10 / 60 mil.
        QTest::newRow("point to line, mil, 3") << ID_MEASURE_DOT_LINE << false << "mil" << 3 << ""
            << Presses({{10, 10}, {210, 10}, {110, 60}, {300, 300}})
            << QList<QPoint>{{10, 10}, {210, 10}, {110, 60}, {110, 10}, {300, 300}}
            << QStringList{"L:23.023mil"};
        QTest::newRow("radius circle, inch, 5") << ID_MEASURE_RADIUS_CIRCLE << true << "inch" << 5
            << "" << Presses({{200, 200}, {249, 200}, {300, 300}})
            << QList<QPoint>{{200, 200}, {249, 200}, {300, 300}}
            << QStringList{"R:0.02256inch", "A:0.00160inch2", "G:0.14176inch"};
        QTest::newRow("diameter circle, mm, 5") << ID_MEASURE_DIAMETER_CIRCLE << false << "mm" << 5
            << "" << Presses({{100, 100}, {200, 100}, {300, 300}})
            << QList<QPoint>{{150, 100}, {100, 100}, {200, 100}, {300, 300}}
            << QStringList{"R:0.58478mm", "A:1.07433mm2", "G:3.67429mm"};
        QTest::newRow("three-point circle, mm, 4") << ID_MEASURE_THREE_POINT_CIRCLE << true << "mm"
            << 4 << "" << Presses({{100, 150}, {150, 100}, {150, 200}, {300, 300}})
            << QList<QPoint>{{150, 150}, {150, 100}, {100, 150}, {150, 200}, {300, 300}}
            << QStringList{"R:0.5848mm", "A:1.0743mm2", "G:3.6743mm"};
        // Half a circle of radius 50: the arc length in window pixels, without unit.
        QTest::newRow("arc, mil, 4") << ID_MEASURE_ARC << false << "mil" << 4 << ""
            << Presses({{200, 150}, {150, 100}, {100, 150}, {300, 300}})
            << QList<QPoint>{{200, 150}, {150, 100}, {100, 150}, {150, 150}, {300, 300}}
            << QStringList{"R:23.0229mil", "Angle:180.00\u00B0", "Arc:157.0750"};
        // 100 x 100 pixels inside; the double click's press adds the last corner first.
        QTest::newRow("polygon, mil, 2") << ID_MEASURE_POLYGON << true << "mil" << 2 << ""
            << Steps{{{10, 10}}, {{110, 10}}, {{110, 110}}, {{10, 110}, true}}
            << QList<QPoint>{{10, 10}, {110, 10}, {110, 110}, {10, 110}, {10, 110}, {10, 110}}
            << QStringList{"A:2120.21mil2"};
        QTest::newRow("three-point angle") << ID_MEASURE_THREE_POINT_ANGLE << false << "cm" << 5
            << "" << Presses({{10, 100}, {100, 100}, {100, 10}, {300, 300}})
            << QList<QPoint>{{10, 100}, {100, 100}, {100, 10}, {300, 300}}
            << QStringList{"90.00\u00B0"};
        QTest::newRow("four-point angle") << ID_MEASURE_FOUR_POINT_ANGLE << true << "inch" << 3
            << "" << Presses({{10, 10}, {110, 10}, {200, 50}, {300, 150}, {320, 300}})
            << QList<QPoint>{{10, 10}, {110, 10}, {200, 50}, {300, 150}, {320, 300}}
            << QStringList{"135.00\u00B0"};
    }

    void everyToolThroughTheWindow()
    {
        QFETCH(int, command);
        QFETCH(bool, viaMenu);
        QFETCH(QString, unit);
        QFETCH(int, decimals);
        QFETCH(QString, factorShown);
        QFETCH(Steps, steps);
        QFETCH(QList<QPoint>, stored);
        QFETCH(QStringList, labels);

        // The settings dialog's unit and decimals, in force at once.
        g_settings.SetUnit(unit.toStdU16String());
        g_settings.decimals = decimals;
        Edit(IDC_CALIBRATION_EDIT)->setText(factorShown);
        // Another tool chosen before: its button is released when this one is chosen.
        ClickToolButton(command == ID_MEASURE_LINE ? ID_MEASURE_ARC : ID_MEASURE_LINE);
        if (viaMenu)
            ClickMenuItem(command);
        else
            ClickToolButton(command);
        QCOMPARE(PressedTools(), QList<int>{command});
        QVERIFY(View()->Tool() != nullptr);
        QCOMPARE(View()->Tool()->Kind(), ToolOfCommand(command));
        QCOMPARE(g_calibrationFactor, factorShown.isEmpty() ? 0.0 : factorShown.toDouble());

        Run(steps);
        QCOMPARE(g_measurements.Count(), 1);
        const CMeasureItem& item = *g_measurements.Last();
        QCOMPARE(item.kind, ToolOfCommand(command));
        QCOMPARE(item.points, stored);
        QCOMPARE(item.labels, labels);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        // The tool and its button stay for the next measurement.
        QVERIFY(View()->Tool() != nullptr && View()->Tool()->IsIdle());
        QCOMPARE(PressedTools(), QList<int>{command});

        // The same steps once more make a second item alike.
        Run(steps);
        QCOMPARE(g_measurements.Count(), 2);
        QCOMPARE(g_measurements.Last()->labels, labels);

        // Undo takes the newest back and ends the tool, Redo returns it.
        ClickToolButton(ID_FILE_UNDO);
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(g_undoneMeasurements.Count(), 1);
        QCOMPARE(View()->Tool(), nullptr);
        QCOMPARE(PressedTools(), QList<int>{});
        ClickToolButton(ID_FILE_REDO);
        QCOMPARE(g_measurements.Count(), 2);
        QCOMPARE(g_measurements.Last()->points, stored);
        QCOMPARE(g_undoneMeasurements.Count(), 0);
    }

    // Calibration from its command: two presses along a 300-pixel line, the dialog answered
    // first with 0 (refused) and then with 1.5 mm; the factor 300 x M x 10 / 1.5 shows in edit
    // 1006 with one decimal and is stored for picture number 7; the next line is measured with
    // it; after a restart another picture numbered 7 finds it again.
    void calibrationFromTheCommandToTheStore()
    {
        const QString storePath = g_calibrationIniPath;
        {
            CalibrationAnswers answers({QStringLiteral("0"), QStringLiteral("1.5")});
            ClickToolButton(ID_MEASURE_CALIBRATION);
            QCOMPARE(PressedTools(), QList<int>{});
            QCOMPARE(m_dlg->CalibKey(), QStringLiteral("7"));
            Press(QPoint(30, 100));
            Press(QPoint(330, 100));
            QCOMPARE(answers.asked, 2);
            QCOMPARE(answers.messages, QStringList{QStringLiteral("Please enter digital!")});
        }
        // 300 x 0.02963 x 2.368333 x 10 / 1.5 = 140.347...
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(g_measurements.Last()->labels, QStringList{QStringLiteral("L:1.500mm")});
        QCOMPARE(View()->IsCalibrating(), false);
        QTRY_COMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QStringLiteral("140.3"));
        QCOMPARE(g_calibrationFactor, 140.3);
        QCOMPARE(FileBytes(storePath), QByteArray("[7]\r\n7=140.3\r\n"));
        // The calibration line's label follows the mouse until a press places it.
        Press(QPoint(200, 200));
        QCOMPARE(g_measurements.Last()->points.last(), QPoint(200, 200));
        QCOMPARE(QWidget::mouseGrabber(), nullptr);

        // The next line: 200 px x 0.0701737 x 10 / 140.3.
        ClickToolButton(ID_MEASURE_LINE);
        Run(Presses({{30, 150}, {230, 150}, {240, 250}}));
        QCOMPARE(g_measurements.Last()->labels, QStringList{QStringLiteral("L:1.000mm")});

        // A later start: another picture of number 7 shows the stored factor and measures
        // with it; number 3 has none.
        m_dlg.reset();
        g_calibrationFactor = 0.0;
        QVERIFY(WriteJpeg(Library(QStringLiteral("PICT0007.JPG")), 640, 480, Qt::white));
        QVERIFY(WriteJpeg(Library(QStringLiteral("DSCI0003.JPG")), 640, 480, Qt::white));
        m_dlg = std::make_unique<CMainDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        OpenFromTree(QStringLiteral("DSCI0003.JPG"));
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QString());
        OpenFromTree(QStringLiteral("PICT0007.JPG"));
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QStringLiteral("140.3"));
        ClickToolButton(ID_MEASURE_LINE);
        QCOMPARE(g_calibrationFactor, 140.3);
        Run(Presses({{30, 150}, {230, 150}, {240, 250}}));
        QCOMPARE(g_measurements.Last()->labels, QStringList{QStringLiteral("L:1.000mm")});
        QCOMPARE(FileBytes(storePath), QByteArray("[7]\r\n7=140.3\r\n"));
    }

    // A line measured at zoom 1.5 and saved through Save As: the 640x480 picture is written
    // 960x720 with the line at 1.5 times its picture points, as wide as the pen (3 pixels),
    // not scaled. After that save, opening another picture asks nothing.
    void lineSavedAtZoomOneAndAHalfThenAnotherPictureOpensWithoutAQuestion()
    {
        ClickToolButton(ID_IMAGE_ZOOM_IN);
        ClickToolButton(ID_IMAGE_ZOOM_IN);
        QCOMPARE(g_zoom, 1.5);
        // The zoom kept the middle of the view in place; the picture's top left corner is
        // brought back into the corner of the view.
        View()->HorizontalBar()->setValue(0);
        View()->VerticalBar()->setValue(0);
        QCOMPARE(View()->ScrollOffset(), QPoint(0, 0));
        g_settings.lineWidth = 3;
        ClickToolButton(ID_MEASURE_LINE);
        // View (60, 90) and (240, 90) are picture (40, 60) and (160, 60); the label goes to
        // picture (200, 200).
        Run(Presses({{60, 90}, {240, 90}, {300, 300}}));
        QCOMPARE(g_measurements.Last()->points,
                 (QList<QPoint>{{40, 60}, {160, 60}, {200, 200}}));
        QCOMPARE(g_measurements.Last()->labels, QStringList{QStringLiteral("L:1.403mm")});

        const QString folder = m_store.filePath(QStringLiteral("saved-%1").arg(m_run));
        QVERIFY(QDir().mkpath(folder));
        QStringList messages;
        {
            ModalAnswer answer(
                [&](QWidget* modal) {
                    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                        files->setDirectory(folder);
                        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                        if (name == nullptr) {
                            files->reject();
                            return;
                        }
                        QTest::keyClicks(name, QStringLiteral("hair.BMP"));
                        QTest::keyClick(name, Qt::Key_Return);
                    } else if (auto* box = qobject_cast<CMessageDlg*>(modal)) {
                        messages << box->TextControl()->toPlainText();
                        ClickButton(box->Button(CMessageDlg::IDOK));
                    } else {
                        modal->close();
                    }
                },
                true);
            ClickToolButton(ID_FILE_SAVE_AS);
        }
        QCOMPARE(messages, QStringList{QStringLiteral("Saved Successfully")});
        CPicture saved(QFile::encodeName(folder + QStringLiteral("/hair.BMP")).constData(),
                       PICTURE_TYPE_BMP);
        QVERIFY(saved.IsValid());
        QCOMPARE(saved.GetWidth(), 960);
        QCOMPARE(saved.GetHeight(), 720);
        const auto red = [&saved](int x, int top) {
            const RgbQuad c = saved.GetPixelColor(x, 719 - top);
            return c.rgbRed == 255 && c.rgbGreen == 0 && c.rgbBlue == 0;
        };
        // Across the line: exactly the pen's 3 rows, around file row 90.
        for (int x : {61, 150, 238}) {
            QList<int> rows;
            for (int top = 80; top <= 100; ++top)
                if (red(x, top))
                    rows << top;
            QCOMPARE(rows.size(), 3);
            QVERIFY2(rows.first() >= 88 && rows.last() <= 92 && rows.last() - rows.first() == 2,
                     qPrintable(QStringLiteral("x %1, rows %2..%3").arg(x).arg(rows.first())
                                    .arg(rows.last())));
        }
        // Along it: from file column 60 to 240, nothing before or after.
        for (int x = 62; x < 238; ++x)
            QVERIFY2(red(x, 90), qPrintable(QString::number(x)));
        for (int x : {40, 55, 245, 300})
            QVERIFY(!red(x, 90));
        // The label at file (300, 300) = 1.5 x its anchor, in letters as big as the view shows
        // them at zoom 1 (the view stretches what it draws by the zoom, the file does not).
        QImage file(960, 720, QImage::Format_RGB32);
        for (int top = 0; top < 720; ++top)
            for (int x = 0; x < 960; ++x) {
                const RgbQuad c = saved.GetPixelColor(x, 719 - top);
                file.setPixel(x, top, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
            }
        const QRect savedLabel = RedBox(file, QRect(296, 296, 200, 50));
        QVERIFY(!savedLabel.isEmpty());
        QVERIFY(savedLabel.top() >= 300 && savedLabel.left() >= 300);
        ClickToolButton(ID_IMAGE_ZOOM_OUT);
        ClickToolButton(ID_IMAGE_ZOOM_OUT);
        QCOMPARE(g_zoom, 1.0);
        View()->HorizontalBar()->setValue(0);
        View()->VerticalBar()->setValue(0);
        View()->repaint();
        const QRect shownLabel = RedBox(View()->grab().toImage(), QRect(196, 196, 200, 50));
        QCOMPARE(savedLabel.size(), shownLabel.size());
        QCOMPARE(savedLabel.topLeft() - QPoint(300, 300), shownLabel.topLeft() - QPoint(200, 200));

        // Another picture from the tree: no question, the measurements go with the old view.
        QVERIFY(WriteJpeg(Library(QStringLiteral("DSCI0008.JPG")), 64, 48, Qt::white));
        ModalAnswer anyQuestion([](QWidget* modal) { modal->close(); });
        OpenFromTree(QStringLiteral("DSCI0008.JPG"));
        QCOMPARE(anyQuestion.answered(), 0);
        QCOMPARE(g_measurements.Count(), 0);
        QCOMPARE(m_dlg->Saved(), 0);
    }

    // The newcomer's settings: Measurement > Setting, a dotted pen of width 1 (red, as it
    // starts), cm with four decimals and a larger bold label font; the next line reads in cm
    // with four decimals and shows the dotted pen and the big label on the view. A later start
    // with the same configuration finds every choice again.
    void settingsChosenInTheWindowMeasureAndAreKept()
    {
        QString family;
        for (const QString& candidate : QFontDatabase::families()) {
            if (QFontDatabase::styles(candidate).contains(QStringLiteral("Bold"))) {
                family = candidate;
                break;
            }
        }
        QVERIFY(!family.isEmpty());
        QFont chosen(family);
        chosen.setPointSize(28);
        chosen.setBold(true);
        bool answered = false;
        WhenModal<CSettingDlg>([&](CSettingDlg* setting) {
            ClickBox(setting, IDC_DOT_LINE);
            TypeWidth(setting, QStringLiteral("1"));
            ClickBox(setting, IDC_UNIT_CM);
            ClickBox(setting, IDC_DECIMALS_4);
            WhenModal<CLabelFontDlg>([&](CLabelFontDlg* fonts) {
                fonts->FontPanel()->setCurrentFont(chosen);
                QTest::mouseClick(fonts->OkButton(), Qt::LeftButton);
            });
            ClickDialogButton(setting, IDC_SETTING_FONT);
            ClickDialogButton(setting, 1);
            answered = true;
        });
        ClickMenuItem(ID_MEASURE_SETTING);
        QVERIFY(answered);
        QCOMPARE(g_settings.lineType, 2);
        QCOMPARE(g_settings.lineWidth, 1);
        QCOMPARE(g_settings.UnitText(), std::u16string_view(u"cm"));
        QCOMPARE(g_settings.decimals, 4);
        const LogFontW font = g_settings.labelFont;
        QCOMPARE(font.lfWeight, 700);
        QVERIFY2(font.lfHeight <= -30, qPrintable(QString::number(font.lfHeight)));

        // 200 px: 200 x 0.002963 x 2.368333 x 10 / 60 cm.
        const auto measure = [this] {
            ClickToolButton(ID_MEASURE_LINE);
            Run(Presses({{40, 100}, {240, 100}, {100, 160}}));
        };
        const auto checkLook = [this, &font] {
            const CMeasureItem& item = *g_measurements.Last();
            QCOMPARE(item.labels, QStringList{QStringLiteral("L:0.2339cm")});
            QCOMPARE(item.penStyle, 2);
            QCOMPARE(item.penWidth, 1);
            QCOMPARE(item.font, font);
            View()->repaint();
            const QImage shown = View()->grab().toImage();
            // Dots one pixel high along the line.
            int dots = 0;
            RedBox(shown, QRect(42, 100, 196, 1), &dots);
            QVERIFY2(dots > 196 / 5 && dots < 196 * 2 / 3, qPrintable(QString::number(dots)));
            QCOMPARE(RedBox(shown, QRect(42, 99, 196, 1)), QRect());
            QCOMPARE(RedBox(shown, QRect(42, 101, 196, 1)), QRect());
            // The label below and right of its anchor, in letters taller than 20 pixels.
            const QRect label = RedBox(shown, QRect(96, 150, 340, 100));
            QVERIFY2(label.height() > 20 && label.top() >= 156,
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(label.x()).arg(label.y())
                                    .arg(label.width()).arg(label.height())));
        };
        measure();
        checkLook();

        // A later start with the same configuration: the picture opened measures alike.
        m_dlg.reset();
        g_settings = MeasureSettings{};
        m_dlg = std::make_unique<CMainDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        OpenFromTree(QStringLiteral("DSCI0007.JPG"));
        QCOMPARE(g_settings.lineType, 2);
        QCOMPARE(g_settings.lineWidth, 1);
        QCOMPARE(g_settings.UnitText(), std::u16string_view(u"cm"));
        QCOMPARE(g_settings.decimals, 4);
        QCOMPARE(g_settings.labelFont, font);
        QCOMPARE(g_settings.fontSize, -font.lfHeight);
        measure();
        checkLook();
    }

    // A store and label font file that cannot be written: the choices of the settings dialog
    // hold for the next picture and its measurements, and the files keep their old bytes.
    void choicesHoldWhileTheStoreCannotBeWritten()
    {
        const QString folder = m_store.filePath(QStringLiteral("locked-%1").arg(m_run));
        QVERIFY(QDir().mkpath(folder));
        SetSettingsStorePath(folder + QStringLiteral("/registry.ini"));
        SetLabelFontPath(folder + QStringLiteral("/Measurefont.ini"));
        QVERIFY(EnsureSettingsKey());
        const QByteArray before = FileBytes(SettingsStorePath());
        QVERIFY(WriteJpeg(Library(QStringLiteral("DSCI0008.JPG")), 640, 480, Qt::white));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            PermissionChecksOn checks;
            WhenModal<CSettingDlg>([&](CSettingDlg* setting) {
                ClickBox(setting, IDC_DASH_LINE);
                TypeWidth(setting, QStringLiteral("1"));
                ClickBox(setting, IDC_UNIT_CM);
                ClickBox(setting, IDC_DECIMALS_5);
                WhenModal<CLabelFontDlg>([&](CLabelFontDlg* fonts) {
                    QFont big = fonts->FontPanel()->currentFont();
                    big.setPointSize(30);
                    fonts->FontPanel()->setCurrentFont(big);
                    QTest::mouseClick(fonts->OkButton(), Qt::LeftButton);
                });
                ClickDialogButton(setting, IDC_SETTING_FONT);
                ClickDialogButton(setting, 1);
            });
            ClickMenuItem(ID_MEASURE_SETTING);
            const LogFontW font = g_settings.labelFont;
            QVERIFY(font.lfHeight != 0);
            OpenFromTree(QStringLiteral("DSCI0008.JPG"));
            QCOMPARE(g_settings.lineType, 1);
            QCOMPARE(g_settings.lineWidth, 1);
            QCOMPARE(g_settings.UnitText(), std::u16string_view(u"cm"));
            QCOMPARE(g_settings.decimals, 5);
            QCOMPARE(g_settings.labelFont, font);
            ClickToolButton(ID_MEASURE_LINE);
            Run(Presses({{100, 100}, {200, 100}, {100, 160}}));
            QCOMPARE(g_measurements.Last()->labels, QStringList{QStringLiteral("L:0.11696cm")});
            QCOMPARE(g_measurements.Last()->penStyle, 1);
            QCOMPARE(g_measurements.Last()->font, font);
        }
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner));
        QCOMPARE(FileBytes(SettingsStorePath()), before);
        QVERIFY(!QFile::exists(LabelFontPath()));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("registry.ini")});
    }

    // The tool commands release the ten buttons in their order and then press their own; a
    // command whose check fails touches no button. Calibration releases them before its check.
    void toolButtonsAreReleasedAndPressedInOrder()
    {
        QList<QPair<int, bool>> changes;
        for (int id : kToolCommands) {
            QAction* action = Bar()->Action(id);
            connect(action, &QAction::toggled, this,
                    [&changes, id](bool on) { changes.append({id, on}); });
        }
        // Every button pressed (as after a language change that redraws them pressed).
        for (int id : kToolCommands)
            QVERIFY(Bar()->PressButton(id, true));
        changes.clear();
        ClickMenuItem(ID_MEASURE_ARC);
        QList<QPair<int, bool>> expected;
        for (int id : kToolCommands)
            expected.append({id, false});
        expected.append({ID_MEASURE_ARC, true});
        QCOMPARE(changes, expected);

        // Without a magnification and a factor: the message, no button changes, no tool.
        Edit(IDC_SCALE_EDIT)->setText(QString());
        Edit(IDC_CALIBRATION_EDIT)->setText(QString());
        QStringList messages;
        ModalAnswer answer(
            [&messages](QWidget* modal) {
                auto* box = qobject_cast<CMessageDlg*>(modal);
                if (box == nullptr) {
                    modal->close();
                    return;
                }
                messages << box->TextControl()->toPlainText();
                ClickButton(box->Button(CMessageDlg::IDOK));
            },
            true);
        changes.clear();
        ClickMenuItem(ID_MEASURE_POLYGON);
        QCOMPARE(messages, QStringList{QStringLiteral("Please input the zoomIn scale!")});
        QCOMPARE(changes, (QList<QPair<int, bool>>{}));
        QCOMPARE(PressedTools(), QList<int>{ID_MEASURE_ARC});
        // The arc was deselected before the check: a press measures nothing.
        QCOMPARE(View()->Tool(), nullptr);
        Press(QPoint(50, 50));
        Press(QPoint(150, 50));
        QCOMPARE(View()->IsCapturing(), false);
        QCOMPARE(g_measurements.Count(), 0);

        // Calibration releases the buttons first, then asks for the magnification.
        ClickMenuItem(ID_MEASURE_CALIBRATION);
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.last(), QStringLiteral("Please input the zoomIn scale!"));
        QCOMPARE(changes, (QList<QPair<int, bool>>{{ID_MEASURE_ARC, false}}));
        QCOMPARE(View()->Tool(), nullptr);

        // Magnification back: the tool starts with it.
        Edit(IDC_SCALE_EDIT)->setText(QStringLiteral("30"));
        ClickToolButton(ID_MEASURE_LINE);
        QCOMPARE(messages.size(), 2);
        QCOMPARE(View()->Magnification(), 30.0);
        Run(Presses({{100, 100}, {200, 100}, {200, 200}}));
        QCOMPARE(g_measurements.Last()->labels, QStringList{"L:2.339mm"});  // twice at 60
    }

    // Cancelling at each stage of each tool, by the right button or by Escape through the
    // window: no half item, no grab, no band left, the tool deselected and the commands given
    // back (the measurement-end message re-enables them and releases the tool button).
    void cancelAtEveryStageThroughTheWindow_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("escape");
        const int needed[] = {2, 3, 3, 2, 2, 3, 3, 3, 3, 4};  // presses up to the label
        for (int i = 0; i < kToolCommands.size(); ++i)
            for (int n = 1; n <= needed[i]; ++n)
                for (bool escape : {false, true})
                    QTest::addRow("%d after %d, %s", kToolCommands[i], n,
                                  escape ? "Escape" : "right button")
                        << kToolCommands[i] << n << escape;
    }

    void cancelAtEveryStageThroughTheWindow()
    {
        QFETCH(int, command);
        QFETCH(int, presses);
        QFETCH(bool, escape);
        // One finished measurement before: a cancel never takes it.
        ClickToolButton(ID_MEASURE_LINE);
        Run(Presses({{20, 300}, {120, 300}, {150, 310}}));
        QCOMPARE(g_measurements.Count(), 1);

        ClickToolButton(command);
        const QList<QPoint> clicks = {{100, 100}, {200, 120}, {150, 220}, {260, 200}};
        for (int i = 0; i < presses; ++i)
            Press(clicks[i]);
        QTest::mouseMove(View(), QPoint(330, 250));
        QVERIFY(View()->IsCapturing());
        // Something greyed the commands meanwhile; the end of the measurement gives them back.
        m_dlg->DisableCommands();
        if (escape)
            QTest::keyClick(m_dlg->windowHandle(), Qt::Key_Escape);
        else
            Press(QPoint(330, 250), Qt::RightButton);
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(g_measurements.Last()->kind, int(kMeasureLine));
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QVERIFY(!View()->IsCapturing());
        QCOMPARE(View()->Tool(), nullptr);
        QVERIFY(View()->Progress().chain.isEmpty());
        QCOMPARE(View()->Progress().chainKind, 0);
        QTRY_VERIFY(Bar()->Action(command)->isEnabled());
        // The live camera's buttons follow the cameras (none here), not the command set.
        for (int id : m_dlg->ToolBar()->Entries())
            if (id != 0 && id != ID_FILE_LIVE_CAMERA && id != ID_FILE_CAPTURE)
                QVERIFY(Bar()->Action(id)->isEnabled());
        QVERIFY(FindMenuItem(m_dlg->Popup(0), ID_FILE_SAVE_AS)->isEnabled());
        QCOMPARE(PressedTools(), QList<int>{});
        QVERIFY(m_dlg->isVisible());
        // The view shows the picture and the kept line only: no rubber band, no cross.
        View()->repaint();
        const QImage shown = View()->grab().toImage();
        for (QPoint p : {QPoint(100, 100), QPoint(200, 120), QPoint(150, 110), QPoint(230, 185),
                         QPoint(300, 235)}) {
            const QColor c = shown.pixelColor(p);
            QVERIFY2(std::abs(c.red() - 120) < 16 && std::abs(c.blue() - 140) < 16,
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
        // A press now starts nothing.
        Press(QPoint(50, 50));
        QVERIFY(!View()->IsCapturing());
    }
};

QTEST_MAIN(MeasureToolsWindowTest)
#include "measure_tools_window_test.moc"

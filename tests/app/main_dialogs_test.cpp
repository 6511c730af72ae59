// The main window's dialog commands offscreen: Threshold previews the selected library file
// and applies the level to the picture in the view, Histogram shows the selected file,
// Setting changes and stores the choices; the Pause button is drawn from its bitmaps.
#include "app/capp.h"
#include "app/cmaindlg.h"
#include "controls/cflatbutton.h"
#include "controls/cplainbitmapbutton.h"
#include "controls/resource_image.h"
#include "image/ui/chistogramdlg.h"
#include "image/ui/cthresholddlg.h"
#include "measure/measure_list.h"
#include "measure/ui/cimageview.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/log_font_qt.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "settings/ui/csettingdlg.h"
#include "tests/image_ui/dialog_fixtures.h"
#include "tests/support/when_modal.h"

#include <QCheckBox>
#include <QFont>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWindow>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test drives one main-window command whose dialog is modal; WhenModal callbacks act inside
// the dialog while OnCommand is still running, and the results are checked after it returns.
class MainDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once for all tests; the dialog colours set here are the ones every window in the
        // tests is built with.
        InitLensoraResources();
        CApp::SetDialogColours();
        QVERIFY(m_dir.isValid());
        // Kept so cleanup can go back to it, because several tests make the temporary folder
        // current so that start-up finds TEST.JPG there.
        m_startFolder = QDir::currentPath();
        // Picture A, opened in the view at start-up ("TEST.JPG" in the current folder): a gray
        // ramp. Picture B, selected in the library: one colour.
        QVERIFY(WriteBmp(m_dir.filePath(QStringLiteral("a.bmp")), 256, 16,
                         [](int x, int) { return Rgb(x, x, x); }));
        // Picture A is loaded from the BMP and saved again as TEST.JPG, the file the view opens at
        // start-up; the view then holds it as a 24-bit picture.
        CPicture a(QFile::encodeName(m_dir.filePath(QStringLiteral("a.bmp"))).constData(),
                   PICTURE_TYPE_BMP);
        QVERIFY(a.Save(QFile::encodeName(m_dir.filePath(QStringLiteral("TEST.JPG"))).constData(),
                       PICTURE_TYPE_JPG));
        m_pictureB = m_dir.filePath(QStringLiteral("b.bmp"));
        // Every pixel of B is the same colour, so each of its 64 pixels counts toward a single
        // histogram value.
        QVERIFY(WriteBmp(m_pictureB, 8, 8, [](int, int) { return Rgb(10, 200, 30); }));
    }
    void init()
    {
        // Each test gets its own numbered store and label-font file (registry-1.ini and
        // Measurefont-1.ini, then registry-2.ini and so on), so choices one test stores are never
        // read by the next.
        SetSettingsStorePath(m_dir.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        SetLabelFontPath(m_dir.filePath(QStringLiteral("Measurefont-%1.ini").arg(m_run)));
        // The global settings and language file outlive a test, so both go back to their defaults
        // here.
        g_settings = MeasureSettings{};
        g_langFile.clear();
    }
    // Restores the folder saved at start, whether the test changed it or not.
    void cleanup() { QDir::setCurrent(m_startFolder); }

    void thresholdPreviewsTheSelectedFileAndAppliesToTheView()
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        CMainDlg dlg;
        // With the temporary folder current, start-up opens TEST.JPG into the view.
        QVERIFY(dlg.OnInitDialog());
        CImageView* view = dlg.View();
        QVERIFY(view != nullptr && view->HasPicture());
        QCOMPARE(view->Picture()->GetBpp(), uint16_t(24));
        // The library selection is B; the threshold dialog previews it, while its level is applied
        // to the view's picture A.
        dlg.SetCurrentPath(m_pictureB);

        QString previewed;
        bool previewHasPicture = false;
        // The lambda captures by reference, so what it records inside the dialog can be compared
        // once OnCommand has returned.
        WhenModal<CThresholdDlg>([&](CThresholdDlg* threshold) {
            previewed = threshold->m_path;
            previewHasPicture = threshold->HasPicture();
            auto* slider = qobject_cast<QSlider*>(threshold->Control(IDC_THRESHOLD_SLIDER));
            // The 72 presses bring the slider to 200, the level the expected picture below is
            // thresholded at.
            for (int i = 0; i < 72; ++i)
                QTest::keyClick(slider, Qt::Key_Right);  // 200
            // Control 1 accepts the dialog; the cancel test uses control 2.
            QTest::mouseClick(qobject_cast<QPushButton*>(threshold->Control(1)), Qt::LeftButton);
        });
        QVERIFY(dlg.OnCommand(ID_COLOUR_THRESHOLD));
        QCOMPARE(previewed, m_pictureB);
        QVERIFY(previewHasPicture);

        // The view's picture, not B, became black and white at 200.
        CPicture expected;
        // The expectation thresholds a copy of the view's original picture, so a result built from
        // B would not match it.
        expected.Copy(*view->Original(), true);
        QVERIFY(expected.Threshold(200));
        const CPicture& shown = *view->Picture();
        QCOMPARE(shown.GetBpp(), uint16_t(1));
        QCOMPARE(shown.GetWidth(), 256);
        // The length is stride times height, so any padding bytes at the row ends have to match as
        // well.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(shown.GetBits()),
                            int(shown.GetStride() * uint32_t(shown.GetHeight()))),
                 QByteArray(reinterpret_cast<const char*>(expected.GetBits()),
                            int(expected.GetStride() * uint32_t(expected.GetHeight()))));
        // And the view paints it so.
        const QImage painted = view->Document().Image();
        // Column x of the ramp is gray x, so column 20 lies below 200 and turns black, while
        // column 240 lies above it and turns white.
        QCOMPARE(painted.pixel(20, 8), qRgb(0, 0, 0));
        QCOMPARE(painted.pixel(240, 8), qRgb(255, 255, 255));
    }

    void thresholdCancelledOrWithoutAPictureChangesNothing()
    {
        // Cancel.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        {
            CMainDlg dlg;
            QVERIFY(dlg.OnInitDialog());
            dlg.SetCurrentPath(m_pictureB);
            WhenModal<CThresholdDlg>([](CThresholdDlg* threshold) {
                // Cancel leaves the view's picture at 24 bits per pixel, not the 1 bit that a
                // threshold produces.
                QTest::mouseClick(qobject_cast<QPushButton*>(threshold->Control(2)),
                                  Qt::LeftButton);
            });
            QVERIFY(dlg.OnCommand(ID_COLOUR_THRESHOLD));
            QCOMPARE(dlg.View()->Picture()->GetBpp(), uint16_t(24));
        }
        // No picture in the view (no "TEST.JPG" here), a clip selected: OK does nothing.
        QTemporaryDir empty;
        // This folder has no TEST.JPG, so the view starts with no picture at all.
        QVERIFY(QDir::setCurrent(empty.path()));
        CMainDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        QCOMPARE(dlg.View()->Picture(), nullptr);
        // The clip path is never written; the dialog reports that it has no picture for it.
        dlg.SetCurrentPath(m_dir.filePath(QStringLiteral("clip.avi")));
        // It starts true, so the false checked after OnCommand proves that the callback ran.
        bool hadPicture = true;
        WhenModal<CThresholdDlg>([&](CThresholdDlg* threshold) {
            hadPicture = threshold->HasPicture();
            QTest::mouseClick(qobject_cast<QPushButton*>(threshold->Control(1)), Qt::LeftButton);
        });
        QVERIFY(dlg.OnCommand(ID_COLOUR_THRESHOLD));
        QVERIFY(!hadPicture);
        QCOMPARE(dlg.View()->Picture(), nullptr);
    }

    void histogramOfTheSelectedFile()
    {
        CMainDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        dlg.SetCurrentPath(m_pictureB);
        QString shownPath;
        int32_t maxCount = 0;
        WhenModal<CHistogramDlg>([&](CHistogramDlg* histogram) {
            shownPath = histogram->m_path;
            // MaxCount is polled while the event loop runs, because the histogram may be filled
            // only after the dialog appears.
            QTRY_VERIFY(histogram->MaxCount() != 0);
            maxCount = histogram->MaxCount();
            // Escape closes the histogram, which lets OnCommand return.
            QTest::keyClick(histogram, Qt::Key_Escape);
        });
        QVERIFY(dlg.OnCommand(ID_COLOUR_HISTOGRAM));
        QCOMPARE(shownPath, m_pictureB);
        // All 64 pixels of the 8x8 single-colour picture fall on one value, so the largest count
        // is 64.
        QCOMPARE(maxCount, 64);
    }

    void settingStoresTheUnitAndStartsFromWidthTwo()
    {
        CMainDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // Width 3 is set before the dialog opens; after OK the width is 2, although no width was
        // typed in the dialog.
        g_settings.lineWidth = 3;
        WhenModal<CSettingDlg>([](CSettingDlg* setting) {
            auto* mil = qobject_cast<QCheckBox*>(setting->Control(IDC_UNIT_MIL));
            // The click lands 6 pixels in from the left at mid-height, where the box itself is
            // drawn.
            QTest::mouseClick(mil, Qt::LeftButton, {}, QPoint(6, mil->height() / 2));
            QTest::mouseClick(qobject_cast<QPushButton*>(setting->Control(1)), Qt::LeftButton);
        });
        QVERIFY(dlg.OnCommand(ID_MEASURE_SETTING));
        QCOMPARE(g_settings.lineWidth, 2);
        QCOMPARE(g_settings.UnitText(), std::u16string_view(u"mil"));
        // Setting the unit to mm and then reading the store brings back mil, which shows that OK
        // wrote the unit to the store and did not only change the global settings.
        g_settings.SetUnit(u"mm");
        ReadUnitSettings();
        QCOMPARE(g_settings.UnitText(), std::u16string_view(u"mil"));
    }

    // The pen, unit, decimals and label font chosen before a restart are the ones the next
    // start measures with.
    void choicesAreKeptForTheNextStart()
    {
        // The second start below needs TEST.JPG in the current folder to have a picture to measure
        // on.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        {
            CMainDlg dlg;
            QVERIFY(dlg.OnInitDialog());
            WhenModal<CSettingDlg>([](CSettingDlg* setting) {
                for (int id : {IDC_DOT_LINE, IDC_UNIT_CM, IDC_DECIMALS_4}) {
                    auto* box = qobject_cast<QCheckBox*>(setting->Control(id));
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                }
                auto* width = qobject_cast<QLineEdit*>(setting->Control(IDC_LINE_WIDTH));
                width->selectAll();
                // The text is selected first, so typing 1 replaces the width instead of being
                // added to it.
                QTest::keyClicks(width, QStringLiteral("1"));
                QTest::mouseClick(qobject_cast<QPushButton*>(setting->Control(1)), Qt::LeftButton);
            });
            QVERIFY(dlg.OnCommand(ID_MEASURE_SETTING));
            // As the font chooser confirms a bold 24-pixel face.
            QFont bold(QStringLiteral("DejaVu Sans"));
            // A 24-pixel bold face turns into the stored height of -24 and weight of 700 that are
            // checked after the restart.
            bold.setPixelSize(24);
            bold.setBold(true);
            g_settings.labelFont = LogFontFromFont(bold);
            // Writes the font to the numbered label-font path that init set.
            QVERIFY(SaveLabelFont());
        }
        // Clearing the globals means the second start can only get these choices back from the
        // store and the font file.
        g_settings = MeasureSettings{};

        CMainDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        // The window has to be exposed before the mouse events sent to its window handle reach the
        // view.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        CImageView* view = dlg.View();
        QVERIFY(view != nullptr && view->HasPicture());
        QVERIFY(dlg.OnCommand(ID_MEASURE_LINE));
        QWindow* window = dlg.windowHandle();
        // The first two presses set the ends of the line and the third places its label; each view
        // point is mapped into the dialog, because the events go to the window.
        for (QPoint p : {QPoint(10, 8), QPoint(110, 8), QPoint(60, 4)}) {
            QTest::mouseMove(window, view->mapTo(&dlg, p));
            QTest::mousePress(window, Qt::LeftButton, {}, view->mapTo(&dlg, p));
            QTest::mouseRelease(window, Qt::LeftButton, {}, view->mapTo(&dlg, p));
        }
        QCOMPARE(g_measurements.Count(), 1);
        const CMeasureItem& line = g_measurements.At(0);
        QCOMPARE(line.labels.size(), 1);
        // The label has to read L: followed by a number with exactly four decimals and the unit
        // cm.
        QVERIFY2(QRegularExpression(QStringLiteral("^L:[0-9]+\\.[0-9]{4}cm$"))
                     .match(line.labels[0]).hasMatch(),
                 qPrintable(line.labels[0]));
        QCOMPARE(line.penStyle, int(kPenDot));
        QCOMPARE(line.penWidth, 1);
        QCOMPARE(line.font.lfHeight, -24);
        QCOMPARE(line.font.lfWeight, 700);
        QCOMPARE(g_settings.fontSize, 24);
        // The measurement list is global and init does not reset it, so it is cleared here.
        g_measurements.Clear();
    }

    void pauseButtonShowsItsBitmap()
    {
        CMainDlg dlg;
        QVERIFY(dlg.OnInitDialog());
        auto* pause = qobject_cast<CPlainBitmapButton*>(dlg.Control(IDC_PAUSE));
        QVERIFY(pause != nullptr);
        QVERIFY(!pause->isVisible());
        QVERIFY(!pause->IsLatched());
        // The pause button's current bitmap has to equal the resource bitmap this call loads.
        QCOMPARE(pause->CurrentBitmap().toImage(),
                 LoadResourceImage(ResourceKind::Bitmap, 229).toImage());
    }

private:
    // Holds the test pictures and the numbered settings files for the whole run.
    QTemporaryDir m_dir;
    QString m_startFolder;
    QString m_pictureB;
    // Counts the runs of init to number each test's files.
    int m_run = 0;
};

// Builds the application and runs initTestCase once, then init, the test and cleanup for each
// private slot.
QTEST_MAIN(MainDialogsTest)
#include "main_dialogs_test.moc"

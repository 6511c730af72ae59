// The calibration dialog and the main window's calibration controls, offscreen: what the dialog
// shows, which distances it takes, the line tool's calibration step with a real view, the check
// before a tool starts, storing, finding and clearing factors in a real store file.
#include "image/picture.h"
#include "measure/calibration_store.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/calibration_controls.h"
#include "measure/ui/calibration_dialog.h"
#include "measure/ui/cimageview.h"
#include "settings/measure_settings.h"
#include "ui_common/cmessagedlg.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

// Sets the view's measuring state as a press on a calibrating line would have made it.
class CImageViewTestAccess {
public:
    static void SetUnitScale(CImageView& view, double scale) { view.m_unitScale = scale; }
    static void SetDivisor(CImageView& view, double divisor) { view.m_divisor = divisor; }
    static void SetCalibrating(CImageView& view, int calibrating)
    {
        view.m_calibrating = calibrating;
    }
};

namespace {

// While it lives, answers every modal dialog that opens: message dialogs are read and closed
// with OK; the calibration dialog gets answer (when set) typed into its edit, then OK or Cancel.
class DialogAnswerer : public QObject {
public:
    DialogAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(5);
    }
    QStringList messages;
    std::function<void(CCalibrationDlg&)> calibration;

private:
    void Answer()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            if (auto* message = qobject_cast<CMessageDlg*>(widget)) {
                messages.append(message->TextControl()->toPlainText());
                message->done(CMessageDlg::IDOK);
                return;
            }
            if (auto* dialog = qobject_cast<CCalibrationDlg*>(widget); dialog && calibration) {
                auto answer = std::move(calibration);
                calibration = nullptr;
                answer(*dialog);
                return;
            }
        }
    }
    QTimer m_timer;
};

// A top-level window that counts the calibrations its view tells it of, from the event loop.
class MessageWindow : public QWidget {
public:
    int calibrations = 0;

    void Listen(CImageView* view)
    {
        connect(view, &CImageView::calibrated, this, [this] { ++calibrations; },
                Qt::QueuedConnection);
    }
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class CalibrationDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString Store() const { return m_dir.filePath(QStringLiteral("CalibrationIni.ini")); }

private slots:
    void init()
    {
        g_calibrationFactor = 0.0;
        g_enteredDistance = 0.0;
        g_settings = MeasureSettings();
        QFile::remove(Store());
    }
    void cleanup()
    {
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        g_zoom = 1.0;
    }

    void showsPromptUnitAndSitsAtAQuarterOfItsOwner()
    {
        g_settings.SetUnit(u"cm");
        QWidget owner;
        owner.setGeometry(100, 80, 800, 600);
        owner.show();
        CCalibrationDlg dialog(30.0, &owner);
        dialog.OnInitDialog();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Calibration"));
        QCOMPARE(dialog.PromptLabel()->text(), QStringLiteral("Please enter actual distance[mm]"));
        QCOMPARE(dialog.UnitLabel()->text(), QStringLiteral("cm"));
        QCOMPARE(dialog.pos(), owner.mapToGlobal(QPoint(0, 0)) + QPoint(200, 150));
        QVERIFY(dialog.UnitLabel()->x() > dialog.DistanceEdit()->geometry().right());
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("c1038")), dialog.DistanceEdit());
    }

    void takesOnlySoundDistances_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("distance");
        QTest::newRow("1.5") << QStringLiteral("1.5") << true << 1.5;
        QTest::newRow("blank 2") << QStringLiteral(" 2") << true << 2.0;
        QTest::newRow("1e3") << QStringLiteral("1e3") << true << 1000.0;
        QTest::newRow("1,5") << QStringLiteral("1,5") << false << 0.0;
        QTest::newRow("0") << QStringLiteral("0") << false << 0.0;
        QTest::newRow("text") << QStringLiteral("abc") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("-3") << QStringLiteral("-3") << false << 0.0;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0;
        QTest::newRow("500 digits") << QString(500, QLatin1Char('7')) << false << 0.0;
        QTest::newRow("tiny") << QStringLiteral("1e-320") << false << 0.0;     // infinite factor
        QTest::newRow("huge") << QStringLiteral("1000000") << false << 0.0;    // factor reads 0.0
    }
    void takesOnlySoundDistances()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, distance);
        DialogAnswerer answerer;
        CCalibrationDlg dialog(3000.0, nullptr);
        int result = -1;
        connect(&dialog, &QDialog::finished, this, [&result](int r) { result = r; });
        dialog.OnInitDialog();
        dialog.show();
        dialog.DistanceEdit()->setText(typed);
        QTest::mouseClick(dialog.Button(CCalibrationDlg::IDOK), Qt::LeftButton);
        if (taken) {
            QCOMPARE(result, int(CCalibrationDlg::IDOK));
            QCOMPARE(g_enteredDistance, distance);
            QVERIFY(answerer.messages.isEmpty());
        } else {
            QCOMPARE(result, -1);
            QVERIFY(dialog.isVisible());
            QCOMPARE(answerer.messages, QStringList{QStringLiteral("Please enter digital!")});
            QCOMPARE(g_enteredDistance, 0.0);
        }
    }

    void cancelTouchesNothing()
    {
        g_enteredDistance = 4.0;
        CCalibrationDlg dialog(3000.0, nullptr);
        int result = -1;
        connect(&dialog, &QDialog::finished, this, [&result](int r) { result = r; });
        dialog.show();
        dialog.DistanceEdit()->setText(QStringLiteral("2"));
        QTest::mouseClick(dialog.Button(CCalibrationDlg::IDCANCEL), Qt::LeftButton);
        QCOMPARE(result, int(CCalibrationDlg::IDCANCEL));
        QCOMPARE(g_enteredDistance, 4.0);
    }

    void lineToolCalibrationBothWays()
    {
        // A real view over a 640x480 picture in a window that counts the calibrations
        // it is told of.
        CPicture picture;
        QVERIFY(picture.Create(640, 480, 24, PICTURE_TYPE_BMP));
        const QString path = m_dir.filePath(QStringLiteral("DSCI0023.bmp"));
        QVERIFY(picture.Save(QFile::encodeName(path).constData(), PICTURE_TYPE_BMP));
        MessageWindow window;
        window.resize(700, 520);
        auto* view = new CImageView;
        window.Listen(view);
        view->SetPath(path);
        QVERIFY(view->Create(&window));
        window.show();
        g_settings.decimals = 3;
        const double M = 0.02963 * 2.368333; // mm, zoom 1, a picture of another size
        view->SetMagnification(60);
        CImageViewTestAccess::SetUnitScale(*view, M);
        CImageViewTestAccess::SetDivisor(*view, 60);
        CImageViewTestAccess::SetCalibrating(*view, 1);

        // Cancel: the line keeps its length by the magnification; nothing posted.
        g_measurements.Append(MakeMeasureItem(kMeasureLine, {{0, 0}, {300, 0}, {300, 0}},
                                              {QString()}, g_settings));
        {
            DialogAnswerer answerer;
            answerer.calibration = [&window](CCalibrationDlg& dialog) {
                QCOMPARE(dialog.parentWidget(), static_cast<QWidget*>(&window));
                QTest::mouseClick(dialog.Button(CCalibrationDlg::IDCANCEL), Qt::LeftButton);
            };
            view->Calibrate(300.0);
        }
        QCOMPARE(g_calibrationFactor, 0.0);
        QCOMPARE(view->IsCalibrating(), false);
        QVERIFY(view->isEnabled());
        QCOMPARE(g_measurements.Last()->labels,
                 QStringList{QStringLiteral("L:%1mm").arg(300 * M * 10 / 60, 0, 'f', 3)});
        QCoreApplication::processEvents();
        QCOMPARE(window.calibrations, 0);

        // OK with 1.5: factor 300 * M * 10 / 1.5, the label reads the entered distance.
        CImageViewTestAccess::SetCalibrating(*view, 1);
        g_measurements.Append(MakeMeasureItem(kMeasureLine, {{0, 0}, {300, 0}, {300, 0}},
                                              {QString()}, g_settings));
        bool disabledWhileAsking = false;
        {
            DialogAnswerer answerer;
            answerer.calibration = [&](CCalibrationDlg& dialog) {
                disabledWhileAsking = !view->isEnabled();
                dialog.DistanceEdit()->setText(QStringLiteral("1.5"));
                QTest::mouseClick(dialog.Button(CCalibrationDlg::IDOK), Qt::LeftButton);
            };
            view->Calibrate(300.0);
        }
        QVERIFY(disabledWhileAsking);
        QCOMPARE(g_calibrationFactor, 300 * M * 10 / 1.5);
        QCOMPARE(view->Divisor(), g_calibrationFactor);
        QCOMPARE(g_measurements.Last()->labels, QStringList{QStringLiteral("L:1.500mm")});
        QTRY_COMPARE(window.calibrations, 1);
    }

    void toolPrecondition()
    {
        QWidget owner;
        QLineEdit magnification(&owner), factor(&owner);
        CCalibrationControls controls(&magnification, &factor, &owner);
        CImageView view;
        DialogAnswerer answerer;

        factor.setText(QStringLiteral("1180.3"));
        magnification.setText(QStringLiteral("60"));
        QCOMPARE(controls.ToolPrecondition(&view), 1);
        QCOMPARE(g_calibrationFactor, 1180.3);

        // No factor shown: the magnification; the factor in force is never reset here.
        factor.setText(QString());
        QCOMPARE(controls.ToolPrecondition(&view), 1);
        QCOMPARE(view.Magnification(), 60.0);
        QCOMPARE(g_calibrationFactor, 1180.3);

        // Texts that cannot divide: neither counts.
        for (const char* text : {"nan", "-5", "inf", "0", "x"}) {
            g_calibrationFactor = 0;
            factor.setText(QString::fromLatin1(text));
            magnification.setText(QString::fromLatin1(text));
            QCOMPARE(controls.ToolPrecondition(&view), 0);
            QCOMPARE(g_calibrationFactor, 0.0);
        }
        QCOMPARE(answerer.messages.size(), 5);
        QCOMPARE(answerer.messages.first(), QStringLiteral("Please input the zoomIn scale!"));
    }

    void storeLookUpAndClear()
    {
        QWidget owner;
        QLineEdit magnification(&owner), factor(&owner);
        CCalibrationControls controls(&magnification, &factor, &owner);
        CImageView view;
        DialogAnswerer answerer;

        // A calibration of picture 23: one decimal in the edit, in force, and in the store.
        g_calibrationFactor = 1234.56;
        QVERIFY(controls.StoreCalibration(Store(), QStringLiteral("23"), &view));
        QCOMPARE(factor.text(), QStringLiteral("1234.6"));
        QCOMPARE(g_calibrationFactor, 1234.6);
        QCOMPARE(ReadAll(Store()), QByteArray("[23]\r\n23=1234.6\r\n"));
        g_calibrationFactor = 99.0;
        QVERIFY(controls.StoreCalibration(Store(), QStringLiteral("60"), &view));
        QCOMPARE(ReadAll(Store()), QByteArray("[23]\r\n23=1234.6\r\n[60]\r\n60=99.0\r\n"));
        const CalibrationLookup found = LookUpStoredCalibration(Store(), 59);
        QCOMPARE(found.value, QStringLiteral("1234.6"));

        // Edit 1004 changed: 1006 shows what is stored under its text, or nothing.
        magnification.setText(QStringLiteral("60"));
        controls.OnMagnificationChanged(Store());
        QCOMPARE(factor.text(), QStringLiteral("99.0"));
        magnification.setText(QStringLiteral("61"));
        controls.OnMagnificationChanged(Store());
        QCOMPARE(factor.text(), QString());

        // Clear, after the question (answered OK): the store is empty, no factor is in force and
        // the edit shows none.
        factor.setText(QStringLiteral("99.0"));
        controls.ClearCalibrationData(Store());
        QCOMPARE(answerer.messages,
                 QStringList{QStringLiteral(
                     "Delete all stored calibrations (2)? They cannot be restored.")});
        answerer.messages.clear();
        QCOMPARE(ReadAll(Store()), QByteArray());
        QVERIFY(QFileInfo(Store()).isFile());
        QCOMPARE(factor.text(), QString());
        QCOMPARE(g_calibrationFactor, 0.0);

        // A store that is not there holds nothing: no message, and none is made.
        QVERIFY(QFile::remove(Store()));
        controls.ClearCalibrationData(Store());
        QVERIFY(answerer.messages.isEmpty());
        QVERIFY(!QFileInfo::exists(Store()));

        // A read-only store cannot be cleared: said so (after the question), and its bytes stay.
        WriteAll(Store(), "[4]\r\n4=2.0\r\n");
        QVERIFY(QFile::setPermissions(Store(), QFile::ReadOwner | QFile::ReadGroup));
        controls.ClearCalibrationData(Store());
        QCOMPARE(answerer.messages,
                 (QStringList{
                     QStringLiteral("Delete all stored calibrations (1)? They cannot be restored."),
                     QStringLiteral("The calibration data could not be cleared.")}));
        QCOMPARE(ReadAll(Store()), QByteArray("[4]\r\n4=2.0\r\n"));
        QVERIFY(QFile::setPermissions(Store(), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::remove(Store()));

        // A read-only store keeps its bytes; the calibration is refused and what the store
        // holds for the picture is shown and in force.
        answerer.messages.clear();
        WriteAll(Store(), "[5]\r\n5=1.0\r\n");
        QVERIFY(QFile::setPermissions(Store(), QFile::ReadOwner | QFile::ReadGroup));
        controls.BeginCalibration();
        g_calibrationFactor = 7.0;
        QVERIFY(!controls.StoreCalibration(Store(), QStringLiteral("5"), &view));
        QCOMPARE(ReadAll(Store()), QByteArray("[5]\r\n5=1.0\r\n"));
        QCOMPARE(g_calibrationFactor, 1.0);
        QCOMPARE(factor.text(), QStringLiteral("1.0"));
        QCOMPARE(answerer.messages,
                 QStringList{QStringLiteral("The calibration is not used: it could not be stored "
                                            "in %1 (Permission denied).")
                                 .arg(Store())});
    }
};

QTEST_MAIN(CalibrationDialogTest)
#include "calibration_dialog_test.moc"

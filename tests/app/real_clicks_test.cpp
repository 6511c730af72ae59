// The main window on a private X server, clicked by xdotool as a hand clicks: the pointer goes
// through the window system, so a window that holds the mouse takes every click, and a modal
// dialog whose buttons sit below such a hold cannot be answered. A camera picture is opened
// and measured; what the window asks meanwhile is answered with real clicks.
#include "tests/app/first_start.h"
#include "tests/library/library_fixtures.h"
#include "tests/support/when_modal.h"
#include "tests/support/x_server.h"

#include "app/app_globals.h"
#include "app/cmaindlg.h"
#include "app/ctoolbar.h"
#include "app/main_menu.h"
#include "measure/calibration_store.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/calibration_dialog.h"
#include "measure/ui/cimageview.h"
#include "measure/ui/picture_feature.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <string>

namespace {

// The display of the test's X server; empty with the reason in g_whyNoX when there is none.
std::string g_display;
std::string g_whyNoX;

// One click at point p of widget through the X server.
void Click(QWidget* widget, QPoint p)
{
    const QPoint at = widget->mapToGlobal(p);
    QVERIFY2(XClick(g_display, at.x(), at.y()), "xdotool failed");
}

// Clicks button as soon as its dialog is shown; true when the click ended the dialog. A dialog
// that the click does not reach is closed, so that the test can tell it.
bool ClickToClose(QDialog* dialog, QPushButton* button)
{
    if (!QTest::qWaitForWindowExposed(dialog))
        return false;
    Click(button, button->rect().center());
    const bool closed = QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
    if (!closed)
        dialog->reject();
    return closed;
}

// While it lives, answers every message dialog in turn with a click on the button the next
// entry of buttons names (OK when the list is used up), keeping each dialog's text.
class MessageClicks : public QObject {
public:
    explicit MessageClicks(QList<int> buttons) : m_buttons(std::move(buttons))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(5);
    }
    QStringList texts;
    // False once a click did not end its dialog.
    bool allTaken = true;

private:
    void Answer()
    {
        auto* message = qobject_cast<CMessageDlg*>(QApplication::activeModalWidget());
        if (message == nullptr || !message->isVisible() || message == m_answering)
            return;
        m_answering = message;
        texts << message->TextControl()->toPlainText();
        const int id = m_buttons.isEmpty() ? CMessageDlg::IDOK : m_buttons.takeFirst();
        allTaken = ClickToClose(message, message->Button(id)) && allTaken;
    }

    QList<int> m_buttons;
    QTimer m_timer;
    QPointer<QWidget> m_answering;
};

}  // namespace

class RealClicksTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_store;
    int m_run = 0;
    std::unique_ptr<CMainDlg> m_dlg;

    CImageView* View() const { return m_dlg->View(); }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dlg->Control(id)); }
    static QString Library(const QString& name) { return g_pictureDir + QLatin1Char('/') + name; }

    // A line measured with three clicks: its two ends and, when placed, its label.
    void MeasureLine(bool placeLabel)
    {
        ClickToolButton(ID_MEASURE_LINE);
        Click(View(), QPoint(30, 100));
        Click(View(), QPoint(330, 100));
        QTRY_COMPARE(g_measurements.Count(), 1);
        if (placeLabel) {
            Click(View(), QPoint(200, 200));
            QTRY_COMPARE(QWidget::mouseGrabber(), nullptr);
        } else {
            QCOMPARE(QWidget::mouseGrabber(), View());
        }
    }

    void ClickToolButton(int id)
    {
        QWidget* button = m_dlg->ToolBar()->widgetForAction(m_dlg->ToolBar()->Action(id));
        QVERIFY(button != nullptr && button->isEnabled());
        Click(button, button->rect().center());
        QTRY_VERIFY(m_dlg->ToolBar()->Action(id)->isChecked() || View()->ToolNumber() != 0);
    }

private slots:
    void initTestCase()
    {
        if (!g_whyNoX.empty())
            QSKIP(("no X server for real clicks: " + g_whyNoX).c_str());
        InitLensoraResources();
        QVERIFY(m_store.isValid());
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
        m_dlg->OpenPicture(Library(QStringLiteral("DSCI0007.JPG")));
        QVERIFY(View() != nullptr && View()->HasPicture());
        QVERIFY(View()->VisiblePictureRect().contains(QRect(0, 0, 360, 320)));
    }

    void cleanup()
    {
        m_dlg.reset();
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        g_calibrationFactor = 0.0;
    }

    // Calibration: the line's second press opens the dialog while the line holds the mouse;
    // the dialog's buttons take a click, and afterwards the label follows the mouse (the view
    // holds it again) until a click places it.
    void calibrationDialogTakesClicks_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("label");
        // 300 px x M x 10 / 1.5 mm = 140.347; cancelled: the line at magnification 60.
        QTest::newRow("OK") << true << QStringLiteral("140.3") << QStringLiteral("L:1.500mm");
        QTest::newRow("Cancel") << false << QString() << QStringLiteral("L:3.509mm");
    }

    void calibrationDialogTakesClicks()
    {
        QFETCH(bool, ok);
        QFETCH(QString, factor);
        QFETCH(QString, label);
        ClickToolButton(ID_MEASURE_CALIBRATION);
        bool asked = false;
        bool closedByClick = false;
        WhenModal<CCalibrationDlg>([&](CCalibrationDlg* dialog) {
            asked = true;
            if (ok)
                QTest::keyClicks(dialog->DistanceEdit(), QStringLiteral("1.5"));
            closedByClick = ClickToClose(
                dialog, dialog->Button(ok ? CCalibrationDlg::IDOK : CCalibrationDlg::IDCANCEL));
        });
        Click(View(), QPoint(30, 100));
        Click(View(), QPoint(330, 100));
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(closedByClick, "the calibration dialog did not take the click");
        QTRY_COMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), factor);
        QCOMPARE(g_measurements.Count(), 1);
        QCOMPARE(g_measurements.Last()->labels, QStringList{label});
        // The label follows the mouse until a click puts it down.
        QCOMPARE(QWidget::mouseGrabber(), View());
        Click(View(), QPoint(200, 200));
        QTRY_COMPARE(g_measurements.Last()->points.last(), QPoint(200, 200));
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // Clear Calibration asks first, naming how many calibrations are stored; afterwards edit
    // 1006 shows the factor in force, and the next line is measured with it.
    void clearCalibrationAsksFirst_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("label");
        const QByteArray stored("[7]\r\n7=140.3\r\n[60]\r\n60=12.5\r\n");
        QTest::newRow("OK") << int(CMessageDlg::IDOK) << QByteArray() << QString()
                            << QStringLiteral("L:3.509mm");
        QTest::newRow("Cancel") << int(CMessageDlg::IDCANCEL) << stored
                                << QStringLiteral("140.3") << QStringLiteral("L:1.501mm");
    }

    void clearCalibrationAsksFirst()
    {
        QFETCH(int, button);
        QFETCH(QByteArray, store);
        QFETCH(QString, factor);
        QFETCH(QString, label);
        QVERIFY(WriteBytes(g_calibrationIniPath, "[7]\r\n7=140.3\r\n[60]\r\n60=12.5\r\n"));
        m_dlg->OpenPicture(Library(QStringLiteral("DSCI0007.JPG")));
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QStringLiteral("140.3"));
        {
            MessageClicks answers({button});
            QWidget* clear = m_dlg->ToolBar()->widgetForAction(
                m_dlg->ToolBar()->Action(ID_MEASURE_CLEAR_CALIBRATION));
            Click(clear, clear->rect().center());
            QTRY_COMPARE(answers.texts.size(), 1);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QVERIFY2(answers.allTaken, "a question did not take the click");
            QCOMPARE(answers.texts.first(),
                     QStringLiteral("Delete all stored calibrations (2)? They cannot be restored."));
        }
        QCOMPARE(ReadBytes(g_calibrationIniPath), store);
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), factor);
        MeasureLine(true);
        QCOMPARE(g_measurements.Last()->labels, QStringList{label});
    }

    // Measurements not saved yet: opening a clip, File > Exit and the close box ask first,
    // naming the picture, also while a measurement still holds the mouse. OK runs Save As
    // and goes on once it saved; Cancel drops the measurements and goes on.
    void saveQuestionBeforeMeasurementsAreLost_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("placeLabel");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("saveTo");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("close box while the label follows the mouse, Cancel")
            << "close" << false << int(CMessageDlg::IDCANCEL) << QString() << true;
        QTest::newRow("Exit, Cancel")
            << "exit" << true << int(CMessageDlg::IDCANCEL) << QString() << true;
        QTest::newRow("Exit, OK, saved")
            << "exit" << true << int(CMessageDlg::IDOK) << "saved.BMP" << true;
        QTest::newRow("close box, OK, Save As cancelled")
            << "close" << true << int(CMessageDlg::IDOK) << QString() << false;
        QTest::newRow("close box, Cancel")
            << "close" << true << int(CMessageDlg::IDCANCEL) << QString() << true;
        QTest::newRow("clip, OK, saved")
            << "clip" << true << int(CMessageDlg::IDOK) << "saved.JPG" << true;
        QTest::newRow("clip while the label follows the mouse, Cancel")
            << "clip" << false << int(CMessageDlg::IDCANCEL) << QString() << true;
    }

    void saveQuestionBeforeMeasurementsAreLost()
    {
        QFETCH(QString, way);
        QFETCH(bool, placeLabel);
        QFETCH(int, button);
        QFETCH(QString, saveTo);
        QFETCH(bool, goesOn);
        const QString savePath = saveTo.isEmpty() ? QString() : m_store.filePath(saveTo);
        if (!savePath.isEmpty())
            QFile::remove(savePath);
        m_dlg->Picture()->SetPathQuestion([savePath](QWidget*) { return savePath; });
        QVERIFY(WriteBytes(Library(QStringLiteral("MOVI0001.AVI")), "data"));
        MeasureLine(placeLabel);

        MessageClicks answers({button});
        QTimer::singleShot(0, m_dlg.get(), [this, way] {
            if (way == QLatin1String("exit"))
                FindMenuItem(m_dlg->Popup(0), ID_FILE_EXIT)->trigger();
            else if (way == QLatin1String("close"))
                m_dlg->windowHandle()->close();
            else
                m_dlg->OpenClip(Library(QStringLiteral("MOVI0001.AVI")));
        });
        QTRY_VERIFY(!answers.texts.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(answers.allTaken, "a question did not take the click");
        QCOMPARE(answers.texts.first(), QStringLiteral("Save changes to DSCI0007.JPG?"));
        QCOMPARE(answers.texts.size(), savePath.isEmpty() ? 1 : 2);
        QCOMPARE(QFileInfo::exists(savePath), !savePath.isEmpty());
        if (way == QLatin1String("clip")) {
            QTRY_COMPARE(m_dlg->Control(IDC_VIDEO_FRAME)->isVisible(), goesOn);
            QCOMPARE(m_dlg->CurrentPath(), Library(QStringLiteral("MOVI0001.AVI")));
            // Saved measurements stay with the hidden picture; dropped ones are gone.
            QCOMPARE(g_measurements.Count(), button == CMessageDlg::IDOK ? 1 : 0);
        } else {
            QTRY_COMPARE(!m_dlg->isVisible(), goesOn);
            if (!goesOn)
                QCOMPARE(g_measurements.Count(), 1);
        }
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }
};

int main(int argc, char** argv)
{
    CXServer server;
    if (server.Start(g_whyNoX)) {
        g_display = server.Display();
        qputenv("DISPLAY", QByteArray::fromStdString(g_display));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // The application ends before its X server.
    QApplication app(argc, argv);
    RealClicksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "real_clicks_test.moc"

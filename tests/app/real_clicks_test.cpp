// The main window on a private X server, clicked by xdotool as a hand clicks: the pointer goes
// through the window system, so a window that holds the mouse takes every click, and a modal
// dialog whose buttons sit below such a hold cannot be answered. A camera picture is opened
// and calibrated; the calibration dialog is answered with real clicks.
#include "tests/library/library_fixtures.h"
#include "tests/support/when_modal.h"
#include "tests/support/x_server.h"

#include "app/app_globals.h"
#include "app/cmaindlg.h"
#include "app/ctoolbar.h"
#include "measure/calibration_store.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/calibration_dialog.h"
#include "measure/ui/cimageview.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/measure_settings.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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

    void ClickToolButton(int id)
    {
        QWidget* button = m_dlg->ToolBar()->widgetForAction(m_dlg->ToolBar()->Action(id));
        QVERIFY(button != nullptr && button->isEnabled());
        Click(button, button->rect().center());
        QTRY_VERIFY(m_dlg->ToolBar()->Action(id)->isChecked() || View()->m_tool != 0);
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
        SetSettingsStorePath(m_store.filePath(QStringLiteral("registry-%1.ini").arg(m_run)));
        SetLabelFontPath(m_store.filePath(QStringLiteral("Measurefont-%1.ini").arg(m_run)));
        g_langFile.clear();
        g_settings = MeasureSettings{};
        g_calibrationFactor = 0.0;
        g_zoom = 1.0;
        m_dlg = std::make_unique<CMainDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        QFile::remove(g_calibrationIniPath);
        QDir library(g_pictureDir);
        QVERIFY(library.removeRecursively());
        QVERIFY(QDir().mkpath(g_pictureDir));
        QVERIFY(WriteJpeg(Library(QStringLiteral("DSCI0007.JPG")), 640, 480, QColor(120, 130, 140)));
        m_dlg->OpenPicture(Library(QStringLiteral("DSCI0007.JPG")));
        QVERIFY(View() != nullptr && View()->m_pImage != nullptr);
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

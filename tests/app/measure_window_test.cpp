// Calibration in the main window offscreen: the posted calibration message shows and stores
// the factor, or refuses it with a message when the store cannot be written; the magnification
// edit looks its factor up, Clear Calibration of a store without factors and of one that cannot
// be cleared.
#include "tests/app/test_window.h"

#include "app/app_globals.h"
#include "measure/calibration_store.h"
#include "measure/ini_text.h"
#include "measure/measure_list.h"
#include "resources/ids.h"
#include "resources/lensora_resources.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"
#include "ui_common/cmessagedlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class MeasureWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_store;
    int m_run = 0;
    std::unique_ptr<TestDlg> m_dlg;

    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dlg->Control(id)); }

private slots:
    void initTestCase() { InitLensoraResources(); }

    void init()
    {
        QVERIFY(m_store.isValid());
        SetSettingsStorePath(m_store.filePath(QStringLiteral("registry-%1.ini").arg(++m_run)));
        g_langFile.clear();
        g_calibrationFactor = 0.0;
        m_dlg = std::make_unique<TestDlg>();
        QVERIFY(m_dlg->OnInitDialog());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        QFile::remove(g_calibrationIniPath);
    }

    void cleanup()
    {
        m_dlg.reset();
        g_measurements.Clear();
        g_undoneMeasurements.Clear();
        g_calibrationFactor = 0.0;
    }

    void calibratedMessageShowsAndStoresTheFactor()
    {
        QVERIFY(WriteBytes(g_calibrationIniPath, "[0]\r\n0=5.0\r\n[9]\r\n9=1.0\r\n"));
        g_calibrationFactor = 2366.66;
        emit m_dlg->View()->calibrated();
        QTRY_COMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QStringLiteral("2366.7"));
        QCOMPARE(g_calibrationFactor, 2366.7);
        QCOMPARE(ReadBytes(g_calibrationIniPath),
                 QByteArray("[0]\r\n0=2366.7\r\n[9]\r\n9=1.0\r\n")); // key "0" at start
    }

    void aCalibrationThatCannotBeStoredIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("inForce");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only") << "read-only" << "5.0" << 5.0 << "Permission denied";
        QTest::newRow("folder") << "folder" << "" << 3.0 << "Is a directory";
        QTest::newRow("link to nothing") << "dangling" << "" << 3.0 << "No such file or directory";
        QTest::newRow("too large") << "large" << "" << 3.0 << "File too large";
    }
    void aCalibrationThatCannotBeStoredIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFETCH(double, inForce);
        QFETCH(QString, reason);
        const QString path = g_calibrationIniPath;
        const QByteArray stored = "[0]\r\n0=5.0\r\n";
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(path + QStringLiteral(".gone"), path));
        } else {
            QVERIFY(WriteBytes(path, stored));
            if (kind == QLatin1String("read-only"))
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            else
                QVERIFY(QFile::resize(path, CIniText::kMaxFileSize + 1));
        }
        const QByteArray before = kind == QLatin1String("large") ? QByteArray() : ReadBytes(path);

        // A factor from an earlier picture is in force when the calibration starts.
        Edit(IDC_CALIBRATION_EDIT)->setText(QString());
        g_calibrationFactor = 3.0;
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_CALIBRATION));
        g_calibrationFactor = 2366.66;
        QStringList messages;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&messages] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<CMessageDlg*>(widget);
                if (message && message->isVisible()) {
                    messages << message->TextControl()->toPlainText();
                    message->done(CMessageDlg::IDOK);
                }
            }
        });
        closer.start(5);
        emit m_dlg->View()->calibrated();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first(),
                 QStringLiteral("The calibration is not used: it could not be stored in %1 (%2).")
                     .arg(path, reason));
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), shown);
        QCOMPARE(g_calibrationFactor, inForce);
        if (kind != QLatin1String("large"))
            QCOMPARE(ReadBytes(path), before);
        QCOMPARE(QFileInfo(path).isSymLink(), kind == QLatin1String("dangling"));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".gone")));

        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(path).removeRecursively());
        else
            QVERIFY(QFile::remove(path));
    }

    void magnificationEditLooksUpItsFactor()
    {
        QVERIFY(WriteBytes(g_calibrationIniPath, "[60]\r\n60=12.5\r\n"));
        Edit(IDC_SCALE_EDIT)->setText(QStringLiteral("6"));
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QString());
        Edit(IDC_SCALE_EDIT)->setText(QStringLiteral("60"));
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QStringLiteral("12.5"));
    }

    // A store without calibrations is emptied without a question (the question with real
    // clicks: real_clicks_test).
    void clearCalibrationOfAStoreWithoutFactors()
    {
        QVERIFY(WriteBytes(g_calibrationIniPath, "// comment\r\n"));
        Edit(IDC_CALIBRATION_EDIT)->setText(QStringLiteral("12.5"));
        g_calibrationFactor = 12.5;
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_CLEAR_CALIBRATION));
        QCOMPARE(ReadBytes(g_calibrationIniPath), QByteArray());
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QString());
        QCOMPARE(g_calibrationFactor, 0.0);

        // A folder in the store's place cannot be cleared: the message, and it stays, and so
        // does the factor in force.
        Edit(IDC_CALIBRATION_EDIT)->setText(QStringLiteral("12.5"));
        g_calibrationFactor = 12.5;
        QVERIFY(QFile::remove(g_calibrationIniPath));
        QVERIFY(QDir().mkpath(g_calibrationIniPath));
        QString shown;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&shown] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<CMessageDlg*>(widget);
                if (message && message->isVisible()) {
                    shown = message->TextControl()->toPlainText();
                    message->done(CMessageDlg::IDOK);
                }
            }
        });
        closer.start(5);
        QVERIFY(m_dlg->OnCommand(ID_MEASURE_CLEAR_CALIBRATION));
        QCOMPARE(shown, QStringLiteral("The calibration data could not be cleared."));
        QVERIFY(QFileInfo(g_calibrationIniPath).isDir());
        QCOMPARE(Edit(IDC_CALIBRATION_EDIT)->text(), QStringLiteral("12.5"));
        QCOMPARE(g_calibrationFactor, 12.5);
        QVERIFY(QDir(g_calibrationIniPath).removeRecursively());
    }
};

QTEST_MAIN(MeasureWindowTest)
#include "measure_window_test.moc"

// The size list and the camera choice offscreen, with real key and mouse events.
#include "camera/ui/ccamerachoicedlg.h"
#include "camera/ui/ccamerasizelist.h"

#include "settings/text_lookup.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class CameraWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // Cleared so the texts compared below do not come from a leftover language file.
    void init() { g_langFile.clear(); }

    void sizeListShowsTheModesAndReportsTheUsersChoice()
    {
        // Rates are fractions: 30000/1001 shows as 29.97 and 15/2 as 7.5, each after the size and
        // two spaces.
        const std::vector<CameraMode> modes = {
            {1280, 720, 30, 1}, {640, 480, 30000, 1001}, {320, 240, 15, 2}};
        CCameraSizeList list;
        QSignalSpy chosen(&list, &CCameraSizeList::modeChosen);
        // Selecting the current mode through SetModes emits no modeChosen, as the zero count
        // shows.
        list.SetModes(modes, modes[1]);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.itemText(0), QStringLiteral("1280X720  30 fps"));
        QCOMPARE(list.itemText(1), QStringLiteral("640X480  29.97 fps"));
        QCOMPARE(list.itemText(2), QStringLiteral("320X240  7.5 fps"));
        QCOMPARE(list.currentIndex(), 1);
        QCOMPARE(list.CurrentMode(), modes[1]);
        QCOMPARE(chosen.count(), 0);

        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Only a user's change emits modeChosen, carrying the newly selected mode.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(chosen.count(), 1);
        // at(0).at(0) is the first emission's only argument, read back as a CameraMode.
        QCOMPARE(chosen.at(0).at(0).value<CameraMode>(), modes[2]);
        QCOMPARE(list.CurrentMode(), modes[2]);
        // Past the last entry nothing changes.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(chosen.count(), 1);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(1).at(0).value<CameraMode>(), modes[1]);

        // A mode that is not offered selects the first entry; an empty list holds nothing.
        list.SetModes(modes, CameraMode{800, 600, 30, 1});
        QCOMPARE(list.currentIndex(), 0);
        // With no modes, CurrentMode is a default CameraMode. SetModes never emits, so the count
        // stays 2.
        list.SetModes({}, modes[0]);
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.CurrentMode(), CameraMode{});
        QCOMPARE(chosen.count(), 2);
    }

    void choiceTakesTheSelectedCameraOrNone()
    {
        const QStringList names = {QStringLiteral("Scope A"), QStringLiteral("Scope B")};
        {
            CCameraChoiceDlg choice(names, 0);
            QCOMPARE(choice.windowTitle(), QStringLiteral("Choose a camera"));
            QCOMPARE(choice.OkButton()->text(), QStringLiteral("OK"));
            QCOMPARE(choice.List()->currentRow(), 0);
            // exec blocks, so the clicks are queued with a zero timer. They run inside the
            // dialog's own event loop, with the dialog as context.
            QTimer::singleShot(0, &choice, [&choice] {
                choice.List()->setCurrentRow(1);
                QTest::mouseClick(choice.OkButton(), Qt::LeftButton);
            });
            QCOMPARE(choice.exec(), int(QDialog::Accepted));
            // Chosen is the selected row after OK.
            QCOMPARE(choice.Chosen(), 1);
        }
        {
            CCameraChoiceDlg choice(names, 1);
            QTimer::singleShot(0, &choice, [&choice] { QTest::keyClick(&choice, Qt::Key_Escape); });
            QCOMPARE(choice.exec(), int(QDialog::Rejected));
            // After Escape, Chosen is -1 even though row 1 was selected at the start.
            QCOMPARE(choice.Chosen(), -1);
        }
    }
};

QTEST_MAIN(CameraWidgetsTest)
#include "camera_widgets_test.moc"

// The plain bitmap button offscreen: which bitmap it shows in each state; holding the mouse
// down does not change its picture.
#include "controls/cplainbitmapbutton.h"
#include "controls/resource_image.h"
#include "resources/lensora_resources.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class BitmapButtonTest : public QObject {
    Q_OBJECT

private slots:
    // Resources must be registered before any LoadResourceImage call.
    void initTestCase() { InitLensoraResources(); }

    void pauseBitmapsAreDrawnForThisProgram()
    {
        // Bitmaps 229 and 230 are both 34 x 34 and differ from each other. An unknown id such as
        // 4711 loads as a null pixmap.
        for (int id : {229, 230}) {
            const QPixmap bitmap = LoadResourceImage(ResourceKind::Bitmap, id);
            QCOMPARE(bitmap.size(), QSize(34, 34));
        }
        const QImage up = LoadResourceImage(ResourceKind::Bitmap, 229).toImage();
        const QImage down = LoadResourceImage(ResourceKind::Bitmap, 230).toImage();
        QVERIFY(up != down);
        QVERIFY(LoadResourceImage(ResourceKind::Bitmap, 4711).isNull());
    }

    void showsTheNormalBitmapWhilePressed()
    {
        QWidget window;
        auto* button = new CPlainBitmapButton(&window);
        QVERIFY(button->LoadBitmaps(229, 230));
        // SizeToContent gives the button the bitmap's 34 x 34 size.
        button->SizeToContent();
        QCOMPARE(button->size(), QSize(34, 34));
        button->move(5, 5);
        // Without focus, the click cannot bring in a focus picture, so only the pressed and
        // latched states are compared.
        button->setFocusPolicy(Qt::NoFocus);
        window.resize(60, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage normal = LoadResourceImage(ResourceKind::Bitmap, 229).toImage();
        const QImage selected = LoadResourceImage(ResourceKind::Bitmap, 230).toImage();
        auto shown = [&] { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QCOMPARE(shown(), normal.convertToFormat(QImage::Format_RGB32));

        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(17, 17));
        QVERIFY(button->isDown());
        // While the mouse is held down, the picture stays the normal one.
        QCOMPARE(shown(), normal.convertToFormat(QImage::Format_RGB32));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(17, 17));
        QCOMPARE(clicks.size(), 1);

        button->SetLatched(true);
        QCOMPARE(shown(), selected.convertToFormat(QImage::Format_RGB32));
        // CurrentBitmap returns a reference to the stored pixmap, the same object on each call.
        QCOMPARE(&button->CurrentBitmap(), &button->CurrentBitmap());
        button->SetLatched(false);
        QCOMPARE(shown(), normal.convertToFormat(QImage::Format_RGB32));
    }

    void focusAndDisabledBitmapsWhenLoaded()
    {
        QWidget window;
        auto* button = new CPlainBitmapButton(&window);
        // Focus bitmap 230, disabled bitmap 229, normal 229.
        QVERIFY(button->LoadBitmaps(229, 0, 230, 0));
        button->SizeToContent();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage normal = LoadResourceImage(ResourceKind::Bitmap, 229).toImage();
        const QImage focus = LoadResourceImage(ResourceKind::Bitmap, 230).toImage();
        button->setFocus();
        QVERIFY(button->hasFocus());
        QCOMPARE(button->CurrentBitmap().toImage(), focus);
        button->setEnabled(false);  // no disabled bitmap: focus lost, normal again
        QCOMPARE(button->CurrentBitmap().toImage(), normal);
        button->SetLatched(true);   // latched without a selected bitmap: nothing to show
        QVERIFY(button->CurrentBitmap().isNull());
    }

    void missingBitmapsLoadNothing()
    {
        CPlainBitmapButton button;
        // LoadBitmaps reports false when the bitmaps are missing. The button stays unlatched and
        // shows nothing.
        QVERIFY(!button.LoadBitmaps(4711, 4712));
        QVERIFY(!button.IsLatched());
        QVERIFY(button.CurrentBitmap().isNull());
    }
};

QTEST_MAIN(BitmapButtonTest)
#include "bitmap_button_test.moc"

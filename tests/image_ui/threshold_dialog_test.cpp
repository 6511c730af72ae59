// The threshold dialog offscreen: the number following the slider (mouse drag and arrow keys),
// the preview's pixels after the release, the texts, and the empty dialog for a clip, a file
// that does not decode and nothing selected.
#include "image/ui/cthresholddlg.h"
#include "resources/ids.h"
#include "settings/text_lookup.h"
#include "tests/image_ui/dialog_fixtures.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Renders the widget offscreen into an RGB32 image, so pixels can be compared exactly with qRgb
// values without showing anything on screen.
QImage Shot(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    return image;
}

}  // namespace

// Each test opens its own dialog through Open; the tests share only the temporary folder and the
// ramp picture written once in initTestCase.
class ThresholdDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The temporary folder holds the ramp, the language file and the broken files of the data
        // rows; it is removed with the test object.
        QVERIFY(m_dir.isValid());
        // Gray ramp: column x has the gray level x, which thresholds to white above the level.
        m_ramp = m_dir.filePath(QStringLiteral("ramp.BMP"));
        // With the level 128, the columns 129 to 255 come out white, which is 255 - 128 = 127
        // columns; the tests compare against 255 - level in the same way.
        QVERIFY(WriteBmp(m_ramp, 256, 8, [](int x, int) { return Rgb(x, x, x); }));
    }
    // Runs before every test, so the language file set by one test does not change the texts
    // expected by the next.
    void init() { g_langFile.clear(); }

    void opensAt128WithTheLanguageTexts()
    {
        const QString lang = m_dir.filePath(QStringLiteral("lang.ini"));
        // The title is looked up under the key "Black-Write Image" and the explanation label under
        // "Explanation", both in the section [Kelvarin].
        QVERIFY(WriteBytes(lang, "[Kelvarin]\nBlack-Write Image=Schwelle\nExplanation=Bereich\n"));
        g_langFile = lang;
        auto dlg = Open(m_ramp);
        QVERIFY(dlg->HasPicture());
        QCOMPARE(Slider(dlg)->minimum(), 0);
        QCOMPARE(Slider(dlg)->maximum(), 255);
        QCOMPARE(Slider(dlg)->value(), 128);
        QCOMPARE(Number(dlg), QStringLiteral("128"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Schwelle"));
        QCOMPARE(Label(dlg, IDC_THRESHOLD_EXPLANATION)->text(), QStringLiteral("Bereich"));
        QVERIFY(Near(WhiteColumns(dlg), 127.0));
    }

    void numberFollowsTheDragAndThePreviewTheRelease()
    {
        auto dlg = Open(m_ramp);
        QSlider* slider = Slider(dlg);
        // The option is filled as the slider would fill it, so the style places the handle where
        // the slider actually draws it; a press elsewhere on the groove would page the value
        // instead of starting a drag.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->value();
        option.sliderValue = slider->value();
        option.orientation = Qt::Horizontal;
        const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                             QStyle::SC_SliderHandle, slider);
        // Events go to the window, so positions are in dialog coordinates; mapTo turns the handle
        // centre from slider coordinates into them.
        QWindow* window = dlg->windowHandle();
        const QPoint start = slider->mapTo(dlg.get(), handle.center());
        QTest::mouseMove(window, start - QPoint(0, 30));
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QList<int> seen;
        // Five steps of 8 pixels while the button is held: the label and m_level must follow every
        // step, not only the release.
        for (int dx = 8; dx <= 40; dx += 8) {
            QTest::mouseMove(window, start + QPoint(dx, 0));
            QVERIFY(slider->value() > 128);
            QCOMPARE(Number(dlg), QString::number(slider->value()));
            QCOMPARE(dlg->m_level, slider->value());
            seen.append(slider->value());
        }
        QVERIFY(seen.first() < seen.last());
        // The preview is checked only after the release, when it shows the final level.
        QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(40, 0));
        const int level = slider->value();
        QCOMPARE(Number(dlg), QString::number(level));
        QVERIFY(Near(WhiteColumns(dlg), 255.0 - level));

        // Back below the start: the preview starts again from the picture, not from the
        // black-and-white result.
        QTest::mousePress(window, Qt::LeftButton, {}, start + QPoint(40, 0));
        QTest::mouseMove(window, start - QPoint(60, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, start - QPoint(60, 0));
        QVERIFY(slider->value() < 128);
        QVERIFY(Near(WhiteColumns(dlg), 255.0 - slider->value()));
    }

    void arrowKeysMoveTheNumber()
    {
        auto dlg = Open(m_ramp);
        Slider(dlg)->setFocus();
        QTest::keyClick(Slider(dlg), Qt::Key_Right);
        QTest::keyClick(Slider(dlg), Qt::Key_Right);
        QCOMPARE(Number(dlg), QStringLiteral("130"));
        QTest::keyClick(Slider(dlg), Qt::Key_End);
        QCOMPARE(Number(dlg), QStringLiteral("255"));
        QVERIFY(Near(WhiteColumns(dlg), 0));  // the next paint shows the level
        QTest::keyClick(Slider(dlg), Qt::Key_Home);
        QCOMPARE(Number(dlg), QStringLiteral("0"));
        QVERIFY(Near(WhiteColumns(dlg), 255.0));
    }

    void okReturnsTheLevel()
    {
        auto dlg = Open(m_ramp);
        // Left from 128 makes 127; control 1 accepts the dialog and control 2 rejects it, as the
        // two results show.
        QTest::keyClick(Slider(dlg), Qt::Key_Left);
        QTest::mouseClick(Button(dlg, 1), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(dlg->m_level, 127);
        auto other = Open(m_ramp);
        QTest::keyClick(Slider(other), Qt::Key_Left);
        QTest::mouseClick(Button(other, 2), Qt::LeftButton);
        QCOMPARE(other->result(), int(QDialog::Rejected));
    }

    void withoutAPictureTheTemplateStays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing selected") << QString() << QByteArray();
        QTest::newRow("clip") << "clip.avi" << QByteArray("RIFF\0\0\0\0AVI LIST", 16);
        QTest::newRow("undecodable jpg") << "broken.jpg" << QByteArray("\xFF\xD8 not a picture");
        QTest::newRow("undecodable bmp") << "broken.bmp" << QByteArray("BM");
        QTest::newRow("missing file") << "gone.jpg" << QByteArray();
    }
    void withoutAPictureTheTemplateStays()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QString path;
        if (!name.isEmpty()) {
            path = m_dir.filePath(name);
            // The "missing file" row has no bytes, so nothing is written and the path names a file
            // that does not exist.
            if (!bytes.isEmpty())
                QVERIFY(WriteBytes(path, bytes));
        }
        auto dlg = Open(path);
        QVERIFY(!dlg->HasPicture());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Black-Write Image"));
        QCOMPARE(Number(dlg), QString());
        // Without a picture the dialog does not set the range to 0..255, so the slider keeps the
        // template's range.
        QCOMPARE(Slider(dlg)->maximum(), 99);  // the slider as the template leaves it
        // The preview frame shows only its background.
        const QImage frame = Shot(dlg->Control(IDC_THRESHOLD_PREVIEW));
        const QRgb middle = frame.pixel(frame.width() / 2, frame.height() / 2);
        // Neither black nor white means no thresholded preview was painted in the frame.
        QVERIFY(middle != qRgb(0, 0, 0) && middle != qRgb(255, 255, 255));
        QTest::mouseClick(Button(dlg, 1), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // Accepting without a picture still returns the starting level 128.
        QCOMPARE(dlg->m_level, 128);

        // The number still follows the slider when it is moved.
        auto moved = Open(path);
        Slider(moved)->setFocus();
        QTest::keyClick(Slider(moved), Qt::Key_Right);
        // The template slider starts at 0, so one Right step gives 1, and both the label and
        // m_level follow it.
        QCOMPARE(Number(moved), QStringLiteral("1"));
        QCOMPARE(moved->m_level, 1);
    }

private:
    // m_path must be set before OnInitDialog, which opens the picture from it; a window that is
    // not exposed only warns, because render() still paints the widgets.
    std::unique_ptr<CThresholdDlg> Open(const QString& path)
    {
        auto dlg = std::make_unique<CThresholdDlg>();
        dlg->m_path = path;
        dlg->OnInitDialog();
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("threshold dialog not exposed");
        return dlg;
    }
    // qobject_cast gives null when the control is missing or of another type, and the caller then
    // dereferences it.
    static QSlider* Slider(const std::unique_ptr<CThresholdDlg>& dlg)
    {
        return qobject_cast<QSlider*>(dlg->Control(IDC_THRESHOLD_SLIDER));
    }
    static QLabel* Label(const std::unique_ptr<CThresholdDlg>& dlg, int id)
    {
        return qobject_cast<QLabel*>(dlg->Control(id));
    }
    static QPushButton* Button(const std::unique_ptr<CThresholdDlg>& dlg, int id)
    {
        return qobject_cast<QPushButton*>(dlg->Control(id));
    }
    static QString Number(const std::unique_ptr<CThresholdDlg>& dlg)
    {
        return Label(dlg, IDC_THRESHOLD_LEVEL_TEXT)->text();
    }
    // The white pixels across the middle row of the preview's client area, counted in ramp
    // columns (the ramp is stretched over the area); -1 when a pixel there is neither black nor
    // white.
    static double WhiteColumns(const std::unique_ptr<CThresholdDlg>& dlg)
    {
        auto* frame = qobject_cast<QFrame*>(dlg->Control(IDC_THRESHOLD_PREVIEW));
        const QImage image = Shot(frame);
        const QRect area = frame->contentsRect();
        const int y = area.center().y();
        int white = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == qRgb(255, 255, 255))
                ++white;
            else if (pixel != qRgb(0, 0, 0))
                return -1.0;
        }
        // Turns pixels into ramp columns: with an area 512 pixels wide and 254 white pixels, 254 *
        // 256 / 512 = 127 columns.
        return double(white) * 256.0 / area.width();
    }
    // Within one column of the expected count (the stretch rounds each edge).
    static bool Near(double columns, double expected)
    {
        // One column of slack, because stretching the 256 columns over the area can move each edge
        // by a pixel; a -1 from WhiteColumns is always out of range.
        if (std::abs(columns - expected) <= 1.0)
            return true;
        qWarning("white columns %f, expected %f", columns, expected);
        return false;
    }

    QTemporaryDir m_dir;
    QString m_ramp;
};

// QTEST_MAIN creates the application and runs initTestCase, then each private slot with init
// before it; the moc include supplies the code for Q_OBJECT.
QTEST_MAIN(ThresholdDialogTest)
#include "threshold_dialog_test.moc"

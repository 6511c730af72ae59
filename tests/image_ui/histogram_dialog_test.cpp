// The histogram dialog offscreen: the toggles and "log" box switched by real clicks, the curve
// pixels of a one-colour picture on both scales and of a count of 9 against 999, the grid and
// frame, and the empty dialog for a clip, a file that does not decode and nothing selected.
#include "controls/cflatbutton.h"
#include "controls/system_colours.h"
#include "image/ui/chistogramdlg.h"
#include "resources/lensora_resources.h"
#include "settings/text_lookup.h"
#include "tests/image_ui/dialog_fixtures.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

const QRgb kRed = qRgb(222, 0, 0);
const QRgb kGreen = qRgb(0, 222, 0);
const QRgb kBlue = qRgb(0, 0, 222);
const QRgb kGray = qRgb(64, 64, 64);

QImage Shot(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    return image;
}

bool IsCurve(QRgb pixel)
{
    return pixel == kRed || pixel == kGreen || pixel == kBlue || pixel == kGray;
}

// The rows of the design, computed here step by step: the logarithmic scale in float, the
// product in double; the linear scale and its product in float.
int LogRow(int count, int maxCount, int base, int span)
{
    const float scale = float(double(span) / std::log10(maxCount + 1.0));
    return int(double(base) - std::log10(count + 1.0) * double(scale));
}
int LinearRow(int count, int maxCount, int base, int span)
{
    const float scale = float(span) / float(maxCount);
    return int(float(base) - float(count) * scale);
}

}  // namespace

class HistogramDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitLensoraResources();
        QVERIFY(m_dir.isValid());
        m_plain = m_dir.filePath(QStringLiteral("plain.bmp"));
        QVERIFY(WriteBmp(m_plain, 20, 10, [](int, int) { return Rgb(50, 100, 150); }));
        // 999 pixels of gray 200 and 9 of gray 9 (36 x 28 = 1008).
        m_nine = m_dir.filePath(QStringLiteral("nine.bmp"));
        QVERIFY(WriteBmp(m_nine, 36, 28, [](int x, int y) {
            return y == 0 && x < 9 ? Rgb(9, 9, 9) : Rgb(200, 200, 200);
        }));
        g_langFile.clear();
    }

    void togglesAtTheirRectanglesAllOn()
    {
        auto dlg = Open(m_plain);
        QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
        const char* texts[] = {"R", "G", "B", "gray"};
        for (int i = 0; i < 4; ++i) {
            CFlatButton* toggle = dlg->Toggle(i);
            QVERIFY(toggle != nullptr);
            QCOMPARE(toggle->text(), QString::fromLatin1(texts[i]));
            QCOMPARE(toggle->geometry(), QRect(10 + 50 * i, 8, 49, 27));
            QCOMPARE(toggle->GetCheck(), 1);
            QCOMPARE(toggle->Mode(), 2);
            QVERIFY(toggle->IsFlat() && toggle->IsPushLike());
            QVERIFY(toggle->HasIcon());
            QCOMPARE(toggle->IconRect().left(), 3);
            QVERIFY(toggle->isVisible() && toggle->isEnabled());
        }
        QVERIFY(dlg->LogBox()->isChecked());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Histogram"));
    }

    void oneColourOnBothScales()
    {
        auto dlg = Open(m_plain);
        QTRY_COMPARE(dlg->MaxCount(), 200);
        const int h = dlg->height();
        const int base = h - 10;
        const int span = h - 50;
        // Gray level of (50, 100, 150): (117 * 150 + 601 * 100 + 306 * 50) >> 10 = 90.
        const int top = LogRow(200, 200, base, span);
        QVERIFY(std::abs(top - (base - span)) <= 1);
        QImage image = Shot(dlg.get());
        QCOMPARE(image.pixel(10 + 50, top), kRed);
        QCOMPARE(image.pixel(10 + 100, top), kGreen);
        QCOMPARE(image.pixel(10 + 150, top), kBlue);
        QCOMPARE(image.pixel(10 + 90, top), kGray);
        QCOMPARE(image.pixel(10 + 20, base), kGray);  // zero counts, gray drawn last
        QVERIFY(!IsCurve(image.pixel(10 + 50, top - 1)));

        QTest::mouseClick(dlg->LogBox(), Qt::LeftButton, {}, QPoint(6, dlg->LogBox()->height() / 2));
        QVERIFY(!dlg->LogScale());
        image = Shot(dlg.get());
        // On the linear scale the largest count reaches 40 pixels below the top.
        QCOMPARE(LinearRow(200, 200, base, span), 40);
        QCOMPARE(image.pixel(10 + 50, 40), kRed);
        QCOMPARE(image.pixel(10 + 100, 40), kGreen);
        QCOMPARE(image.pixel(10 + 150, 40), kBlue);
        QCOMPARE(image.pixel(10 + 90, 40), kGray);
        QVERIFY(!IsCurve(image.pixel(10 + 50, 39)));
        // Jumps from the base line to the top and back.
        QCOMPARE(image.pixel(10 + 49, base), kGray);
        QCOMPARE(image.pixel(10 + 51, base), kGray);
        QCOMPARE(image.pixel(10 + 50, (base + 40) / 2), kRed);
    }

    void nineOfNineHundredNinetyNineAndTheToggles()
    {
        auto dlg = Open(m_nine);
        QTRY_COMPARE(dlg->MaxCount(), 999);
        const int h = dlg->height();
        const int base = h - 10;
        const int span = h - 50;
        // One third of the span above the base line.
        const int y9 = LogRow(9, 999, base, span);
        QCOMPARE(y9, int(base - span / 3.0));
        const QPoint at(10 + 9, y9);
        QCOMPARE(Shot(dlg.get()).pixel(at), kGray);

        // Switching the channels off one by one uncovers the ones below.
        const QRgb uncovered[] = {kBlue, kGreen, kRed};
        for (int i = 3; i >= 1; --i) {
            QTest::mouseClick(dlg->Toggle(i), Qt::LeftButton);
            QCOMPARE(dlg->Toggle(i)->GetCheck(), 0);
            QCOMPARE(dlg->Shown()[size_t(i)], 0);
            QCOMPARE(Shot(dlg.get()).pixel(at), uncovered[3 - i]);
        }
        QTest::mouseClick(dlg->Toggle(0), Qt::LeftButton);
        const QImage none = Shot(dlg.get());
        for (int x = 10; x < 266; ++x)
            QVERIFY(!IsCurve(none.pixel(x, y9)) && !IsCurve(none.pixel(x, base)));
        // Gray on again, linear scale.
        QTest::mouseClick(dlg->Toggle(3), Qt::LeftButton);
        QTest::mouseClick(dlg->LogBox(), Qt::LeftButton, {}, QPoint(6, dlg->LogBox()->height() / 2));
        const QImage linear = Shot(dlg.get());
        QCOMPARE(linear.pixel(10 + 9, LinearRow(9, 999, base, span)), kGray);
        QCOMPARE(linear.pixel(10 + 200, 40), kGray);
    }

    void gridAndFrameWithoutAPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing selected") << QString() << QByteArray();
        QTest::newRow("clip") << "clip.AVI" << QByteArray("RIFF\0\0\0\0AVI LIST", 16);
        QTest::newRow("undecodable jpg") << "broken.JPG" << QByteArray("\xFF\xD8\xFF garbage");
    }
    void gridAndFrameWithoutAPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QString path;
        if (!name.isEmpty()) {
            path = m_dir.filePath(name);
            QVERIFY(WriteBytes(path, bytes));
        }
        auto dlg = Open(path);
        QVERIFY(!dlg->HasPicture());
        QCOMPARE(dlg->Toggle(0), nullptr);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Histogram"));
        const int h = dlg->height();
        const QImage image = Shot(dlg.get());
        const QRgb frame = GetSysColor(COLOR_BTNSHADOW).rgb();
        const QRgb grid = GetSysColor(COLOR_APPWORKSPACE).rgb();
        QCOMPARE(image.pixel(9, 38), frame);
        QCOMPARE(image.pixel(9, h / 2), frame);
        QCOMPARE(image.pixel(266, h / 2), frame);
        QCOMPARE(image.pixel(120, h - 9), frame);
        // A dotted vertical grid line at x = 41: some pixels in the grid colour, not all.
        int dots = 0;
        for (int y = 40; y < h - 6; ++y)
            dots += image.pixel(41, y) == grid ? 1 : 0;
        QVERIFY(dots > (h - 46) / 4 && dots < h - 46);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(!IsCurve(image.pixel(x, y)));
    }

    void enterAndEscapeEndIt()
    {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            auto dlg = Open(m_plain);
            QTest::keyClick(dlg.get(), key);
            QVERIFY(!dlg->isVisible());
            QVERIFY(!dlg->HasPicture());  // released when the dialog ends
        }
    }

private:
    std::unique_ptr<CHistogramDlg> Open(const QString& path)
    {
        auto dlg = std::make_unique<CHistogramDlg>();
        dlg->m_path = path;
        dlg->OnInitDialog();
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("histogram dialog not exposed");
        return dlg;
    }

    QTemporaryDir m_dir;
    QString m_plain;
    QString m_nine;
};

QTEST_MAIN(HistogramDialogTest)
#include "histogram_dialog_test.moc"

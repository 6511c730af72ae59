// The flat button offscreen: its modes from the style bits, real presses, drags, releases,
// double clicks and the space key, radio groups, hover with leave, and the pixels it paints.
#include "controls/button_painting.h"
#include "controls/button_styles.h"
#include "controls/cflatbutton.h"
#include "controls/system_colours.h"
#include "resources/lensora_resources.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <set>
#include <utility>

namespace {

// With this size, (49, 27) is the bottom right pixel of a button.
constexpr QSize kButtonSize(50, 28);

// A shown top-level window holding buttons at (10 + 60 * i, 10).
struct Panel {
    QWidget window;
    std::vector<CFlatButton*> buttons;

    // Buttons are children of window and are freed with it. Each one lies 60 pixels right of the
    // last, leaving a 10-pixel gap.
    CFlatButton* Add(const QString& text, uint32_t style)
    {
        auto* button = new CFlatButton(text, style, &window);
        button->setGeometry(10 + 60 * int(buttons.size()), 10, kButtonSize.width(),
                            kButtonSize.height());
        buttons.push_back(button);
        return button;
    }
    bool Show()
    {
        window.resize(400, 100);
        window.show();
        // False when the window is not exposed in time; callers wrap it in QVERIFY.
        return QTest::qWaitForWindowExposed(&window);
    }
    // A point of the window inside button b (or off it by an offset).
    QPoint At(CFlatButton* b, QPoint inButton = QPoint(10, 10)) const
    {
        // The buttons are direct children of window, so this is in window coordinates. An offset
        // beyond the button's size gives a point outside it, used for drags.
        return b->geometry().topLeft() + inButton;
    }
};

using Pixels = std::set<std::pair<int, int>>;

// The pixels of image whose colour is colour.
Pixels PixelsOf(const QImage& image, const QColor& colour)
{
    // Matches the exact RGB value only, so smoothed pixels of a colour are not counted.
    Pixels out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                out.insert({x, y});
    return out;
}

// The pixels of image darker than mid-grey (text drawn in black, smoothed edges included).
Pixels DarkPixels(const QImage& image)
{
    Pixels out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                out.insert({x, y});
    return out;
}

// Colours compared as 32-bit RGB values.
QRgb Rgb(const QColor& colour)
{
    return colour.rgb();
}

}  // namespace

class FlatButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InitLensoraResources(); }

    // Border follows push-like in every row. In the rows, 0x8000 makes a button flat, 0x1000 makes
    // a radio push-like, and 0x100 and 0x200 give text formats 36 and 38, with both bits giving
    // 37.
    void modesFromStyleBits_data()
    {
        QTest::addColumn<uint>("style");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("pushLike");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("border");
        QTest::addColumn<int>("textFormat");
        QTest::newRow("push") << 0u << 0 << true << false << true << 37;
        QTest::newRow("check box") << 3u << 2 << false << false << false << 37;
        QTest::newRow("radio") << 9u << 4 << false << false << false << 37;
        QTest::newRow("histogram toggle") << 0x9003u << 2 << true << true << true << 37;
        QTest::newRow("flat push, left") << 0x8100u << 0 << true << true << true << 36;
        QTest::newRow("push-like radio, right") << 0x1209u << 4 << true << false << true << 38;
        QTest::newRow("centre bits") << 0x0303u << 2 << false << false << false << 37;
    }
    void modesFromStyleBits()
    {
        QFETCH(uint, style);
        CFlatButton button(QStringLiteral("x"), style);
        // QTEST compares against the named column of the current data row.
        QTEST(button.Mode(), "mode");
        QTEST(button.IsPushLike(), "pushLike");
        QTEST(button.IsFlat(), "flat");
        QTEST(button.DrawsBorder(), "border");
        QTEST(button.TextFormat(), "textFormat");
    }

    void setButtonModeToPushClearsTheCheck()
    {
        CFlatButton button(QStringLiteral("x"), BS_AUTOCHECKBOX);
        button.SetCheck(1);
        QCOMPARE(button.GetCheck(), 1);
        // Switching to the flat check box mode keeps the check.
        button.SetButtonMode(0x9003, true);
        QCOMPARE(button.GetCheck(), 1);
        QVERIFY(button.IsFlat());
        // Switching to push mode clears the check.
        button.SetButtonMode(BS_PUSHBUTTON, true);
        QCOMPARE(button.Mode(), 0);
        QCOMPARE(button.GetCheck(), 0);
        button.SetCheck(1);
        QCOMPARE(button.GetCheck(), 0);  // push mode never keeps a check
    }

    void clickTogglesCheckBoxAndSendsOneClick_data()
    {
        QTest::addColumn<uint>("style");
        QTest::addColumn<QList<int>>("checks");  // after each of three clicks
        // A check box toggles 1, 0, 1; a radio stays 1; push never checks. Every click sends
        // exactly one clicked.
        QTest::newRow("check box") << 0x9003u << QList<int>{1, 0, 1};
        QTest::newRow("radio") << uint(BS_AUTORADIOBUTTON) << QList<int>{1, 1, 1};
        QTest::newRow("push") << uint(BS_PUSHBUTTON) << QList<int>{0, 0, 0};
    }
    void clickTogglesCheckBoxAndSendsOneClick()
    {
        QFETCH(uint, style);
        QFETCH(QList<int>, checks);
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("R"), style);
        QVERIFY(panel.Show());
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        for (int i = 0; i < checks.size(); ++i) {
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 12));
            QCOMPARE(button->GetCheck(), checks[i]);
            QCOMPARE(clicks.size(), i + 1);
        }
    }

    void dragOffAndReleaseOutsideChangesNothing()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("G"), 0x9003);
        QVERIFY(panel.Show());
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        // Events go through the window, as real input would. The button under the press keeps
        // receiving the moves and the release even outside it.
        QWindow* window = panel.window.windowHandle();

        QTest::mousePress(window, Qt::LeftButton, {}, panel.At(button));
        QVERIFY(button->IsPressed());
        QVERIFY(button->isDown());
        // The pushed look follows the cursor while the button is held.
        QTest::mouseMove(window, panel.At(button, QPoint(80, 40)));
        QVERIFY(!button->isDown());
        QTest::mouseMove(window, panel.At(button, QPoint(5, 5)));
        QVERIFY(button->isDown());
        QTest::mouseMove(window, panel.At(button, QPoint(-5, 40)));
        QVERIFY(!button->isDown());
        QTest::mouseRelease(window, Qt::LeftButton, {}, panel.At(button, QPoint(-5, 40)));

        // A release off the button cancels the press: no toggle and no click.
        QVERIFY(!button->IsPressed());
        QCOMPARE(button->GetCheck(), 0);
        QCOMPARE(clicks.size(), 0);

        // Dragged off and back on before the release: an ordinary click.
        QTest::mousePress(window, Qt::LeftButton, {}, panel.At(button));
        QTest::mouseMove(window, panel.At(button, QPoint(80, 40)));
        QTest::mouseMove(window, panel.At(button, QPoint(30, 20)));
        QTest::mouseRelease(window, Qt::LeftButton, {}, panel.At(button, QPoint(30, 20)));
        QCOMPARE(button->GetCheck(), 1);
        QCOMPARE(clicks.size(), 1);
    }

    void doubleClickTogglesTwice()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("B"), 0x9003);
        QVERIFY(panel.Show());
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        // A double click counts as two clicks, so the check box ends where it started.
        QTest::mouseDClick(panel.window.windowHandle(), Qt::LeftButton, {}, panel.At(button));
        QCOMPARE(button->GetCheck(), 0);
        QCOMPARE(clicks.size(), 2);
    }

    void spaceKeyTogglesAndClicks_data()
    {
        QTest::addColumn<uint>("style");
        QTest::addColumn<int>("afterOne");
        QTest::addColumn<int>("afterTwo");
        QTest::newRow("check box") << 0x9003u << 1 << 0;
        QTest::newRow("radio") << uint(BS_AUTORADIOBUTTON) << 1 << 1;
        QTest::newRow("push") << uint(BS_PUSHBUTTON) << 0 << 0;
    }
    void spaceKeyTogglesAndClicks()
    {
        QFETCH(uint, style);
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("gray"), style);
        QVERIFY(panel.Show());
        // The Space key only reaches the button with focus.
        button->setFocus();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key_Space);
        QTEST(button->GetCheck(), "afterOne");
        QTest::keyClick(button, Qt::Key_Space);
        QTEST(button->GetCheck(), "afterTwo");
        QCOMPARE(clicks.size(), 2);
        // Keys other than Space change nothing.
        QTest::keyClick(button, Qt::Key_A);
        QTEST(button->GetCheck(), "afterTwo");
    }

    void radioGroupClearsTheOthers()
    {
        Panel panel;
        CFlatButton* a = panel.Add(QStringLiteral("a"), BS_AUTORADIOBUTTON);
        CFlatButton* b = panel.Add(QStringLiteral("b"), BS_AUTORADIOBUTTON);
        CFlatButton* c = panel.Add(QStringLiteral("c"), BS_AUTORADIOBUTTON);
        CFlatButton* other = panel.Add(QStringLiteral("d"), BS_AUTORADIOBUTTON);
        // A group runs from a button marked as its start to the next marked one, in the order
        // added: a, b and c form one group, other forms its own.
        a->SetGroupStart(true);
        other->SetGroupStart(true);  // a second group of its own
        QVERIFY(panel.Show());

        a->SetCheck(1);
        other->SetCheck(1);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(b->GetCheck(), 1);
        // The clearing is done within the click itself, with no queued event.
        QCOMPARE(a->GetCheck(), 0);  // at once, before any event is handled
        QCOMPARE(c->GetCheck(), 0);
        QCOMPARE(other->GetCheck(), 1);

        // Setting one off clears nothing.
        c->SetCheck(1);
        QCOMPARE(b->GetCheck(), 0);
        b->SetCheck(1);
        b->SetCheck(0);
        QCoreApplication::processEvents();
        QCOMPARE(c->GetCheck(), 0);
        QCOMPARE(b->GetCheck(), 0);
        QCOMPARE(other->GetCheck(), 1);
        // A check box ignores the group.
        CFlatButton* box = panel.Add(QStringLiteral("e"), BS_AUTOCHECKBOX);
        box->SetCheck(1);
        other->SetCheck(1);
        QCoreApplication::processEvents();
        QCOMPARE(box->GetCheck(), 0);
    }

    void focusLossWhilePressedReturnsToIdle()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("R"), 0x9003);
        CFlatButton* next = panel.Add(QStringLiteral("G"), 0x9003);
        QVERIFY(panel.Show());
        // Pressed by the mouse, then focus moves to the other button.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(button->IsPressed());
        next->setFocus();
        // Losing focus ends the press, so the later release neither toggles nor clicks.
        QVERIFY(!button->IsPressed());
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(button->GetCheck(), 0);
    }

    void flatFrameOnlyWhileHovered()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("R"), 0x9003);
        CFlatButton* ordinary = panel.Add(QStringLiteral("G"), BS_PUSHBUTTON);
        QVERIFY(panel.Show());
        const QColor face = GetSysColor(COLOR_BTNFACE);
        const QColor highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        const QColor shadow = GetSysColor(COLOR_BTNSHADOW);
        // The frame checks below only mean something if these system colours differ.
        QVERIFY(face != highlight && highlight != shadow);

        // A flat button at rest draws no frame: its corners are in the face colour.
        QImage idle = button->grab().toImage();
        QCOMPARE(idle.pixel(0, 0), Rgb(face));
        QCOMPARE(idle.pixel(49, 27), Rgb(face));
        // A push button that is not flat shows the raised frame at rest.
        const QImage rest = ordinary->grab().toImage();
        QCOMPARE(rest.pixel(0, 0), Rgb(highlight));
        QCOMPARE(rest.pixel(49, 27), Rgb(shadow));

        QWindow* window = panel.window.windowHandle();
        // Qt drops a move to where the cursor already is: come from elsewhere.
        QTest::mouseMove(window, QPoint(300, 90));
        QTest::mouseMove(window, panel.At(button));
        // Hover arrives through enter events, so the test waits for it.
        QTRY_VERIFY(button->IsHovered());
        const QImage hovered = button->grab().toImage();
        // The raised frame uses highlight on the top and left, and shadow on the right column and
        // bottom row, including (49, 0).
        QCOMPARE(hovered.pixel(0, 0), Rgb(highlight));
        QCOMPARE(hovered.pixel(48, 0), Rgb(highlight));
        QCOMPARE(hovered.pixel(49, 0), Rgb(shadow));
        QCOMPARE(hovered.pixel(49, 27), Rgb(shadow));
        QCOMPARE(hovered.pixel(0, 27), Rgb(shadow));
        QCOMPARE(hovered.pixel(10, 10), Rgb(highlight));  // hover fill

        // Moving outside the button removes hover and with it the frame.
        QTest::mouseMove(window, QPoint(300, 80));
        QTRY_VERIFY(!button->IsHovered());
        const QImage left = button->grab().toImage();
        QCOMPARE(left.pixel(0, 0), Rgb(face));
        QCOMPARE(left.pixel(49, 27), Rgb(face));
    }

    void cornerMarksAtTheirCoordinates()
    {
        // Hovered push button (push-like, so pulled in by one on the right and bottom).
        Panel panel;
        // With no text, the only pixels in the button text colour are the four corner marks.
        CFlatButton* button = panel.Add(QString(), BS_PUSHBUTTON);
        QVERIFY(panel.Show());
        QTest::mouseMove(panel.window.windowHandle(), QPoint(300, 90));
        QTest::mouseMove(panel.window.windowHandle(), panel.At(button, QPoint(25, 14)));
        QTRY_VERIFY(button->IsHovered());
        // Render returns the button's painting as an image, without the screen.
        const QImage image = button->Render();
        const Pixels marks = PixelsOf(image, GetSysColor(COLOR_BTNTEXT));
        const Pixels expected = {
            // top left: (7,3) -> (3,3) -> (3,7), end points not drawn
            {7, 3}, {6, 3}, {5, 3}, {4, 3}, {3, 3}, {3, 4}, {3, 5}, {3, 6},
            // top right: x2 = 50 - 1 - 3 - 1 = 45
            {41, 3}, {42, 3}, {43, 3}, {44, 3}, {45, 3}, {45, 4}, {45, 5}, {45, 6},
            // bottom left: y2 = 28 - 1 - 3 - 1 = 23
            {7, 23}, {6, 23}, {5, 23}, {4, 23}, {3, 23}, {3, 22}, {3, 21}, {3, 20},
            // bottom right
            {41, 23}, {42, 23}, {43, 23}, {44, 23}, {45, 23}, {45, 22}, {45, 21}, {45, 20},
        };
        QCOMPARE(marks, expected);

        // With corner marks off, no pixel is left in the button text colour.
        button->SetCornerMarks(false);
        QVERIFY(PixelsOf(button->Render(), GetSysColor(COLOR_BTNTEXT)).empty());
    }

    void cornerMarkGeometryShifted()
    {
        // marks holds one three-point polyline per corner, in the order top left, top right,
        // bottom left, bottom right, with the corner point in the middle.
        const auto marks = CornerMarkPolylines(QSize(50, 28), 1, false);
        // a = 3, s = 1, p = 0: e = 4, x2 = 50 - 0 - 3 - 1 + 1 = 47, y2 = 25.
        QCOMPARE(marks[0][0], QPoint(8, 4));
        QCOMPARE(marks[0][1], QPoint(4, 4));
        QCOMPARE(marks[0][2], QPoint(4, 8));
        QCOMPARE(marks[1][0], QPoint(43, 4));
        QCOMPARE(marks[1][2], QPoint(47, 8));
        QCOMPARE(marks[2][0], QPoint(8, 25));
        QCOMPARE(marks[2][2], QPoint(4, 21));
        QCOMPARE(marks[3][1], QPoint(47, 25));
    }

    void focusMarksInTooltipColourAtRest()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QString(), 0x9003);
        QVERIFY(panel.Show());
        button->setFocus();
        QVERIFY(button->hasFocus());
        // With focus at rest, the marks are drawn in the tooltip background colour. They are the
        // same 32 pixels as the hover marks, from (3, 3) to (45, 23).
        const Pixels marks = PixelsOf(button->Render(), GetSysColor(COLOR_INFOBK));
        QVERIFY(marks.count({3, 3}) && marks.count({45, 23}));
        QCOMPARE(marks.size(), size_t(32));
    }

    void textFormatsPlaceTheText_data()
    {
        QTest::addColumn<uint>("style");
        QTest::addColumn<int>("side");  // -1 left half, 0 both halves, 1 right half
        QTest::newRow("36 left") << uint(BS_LEFT) << -1;
        QTest::newRow("37 centred") << uint(BS_PUSHBUTTON) << 0;
        QTest::newRow("38 right") << uint(BS_RIGHT) << 1;
    }
    void textFormatsPlaceTheText()
    {
        QFETCH(uint, style);
        QFETCH(int, side);
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("IIII"), style);
        // Widened to 120 so x = 60 divides the two halves.
        button->resize(120, 28);
        QVERIFY(panel.Show());
        const Pixels text = DarkPixels(button->Render());
        QVERIFY(!text.empty());
        // The bounding box of the dark text pixels decides which half the text lies in.
        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
        for (const auto& [x, y] : text) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        if (side < 0) {
            QVERIFY(minX >= 5 && maxX < 60);
        } else if (side > 0) {
            QVERIFY(minX > 60 && maxX < 115);
        } else {
            QVERIFY(minX < 60 && maxX > 60);
        }
        QVERIFY(std::abs((minY + maxY) / 2 - 14) <= 3);  // vertically centred
        // Formats 36 and 38 map to left and right alignment, both single line and vertically
        // centred.
        QCOMPARE(AlignmentOfTextFormat(36), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine));
        QCOMPARE(AlignmentOfTextFormat(38), int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine));
    }

    void checkedPushLikeShiftsTheTextAndSinks()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("I"), 0x9003);
        QVERIFY(panel.Show());
        const Pixels off = DarkPixels(button->Render());
        button->SetCheck(1);
        const QImage on = button->Render();
        const Pixels shifted = DarkPixels(on);
        // The dark pixels are moved by one pixel right and down. Equality means checking moves the
        // text by exactly that and nothing else dark appears.
        Pixels moved;
        for (const auto& [x, y] : off)
            moved.insert({x + 1, y + 1});
        QCOMPARE(shifted, moved);
        // Flat and on: a thin sunken frame.
        QCOMPARE(on.pixel(0, 0), Rgb(GetSysColor(COLOR_BTNSHADOW)));
        QCOMPARE(on.pixel(49, 27), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
        QCOMPARE(on.pixel(20, 5), Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)));
    }

    void paintedOffScreenThenCopied()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("gray"), 0x9003);
        button->SetCheck(1);
        QVERIFY(panel.Show());
        // The widget on screen matches Render pixel for pixel, so painting goes through the same
        // off-screen image.
        QCOMPARE(button->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 button->Render());
    }

    void iconsLeftOrTextOnly()
    {
        Panel panel;
        CFlatButton* unknown = panel.Add(QStringLiteral("R"), 0x9003);
        CFlatButton* known = panel.Add(QStringLiteral("R"), 0x9003);
        CFlatButton* above = panel.Add(QStringLiteral("R"), BS_PUSHBUTTON);
        QVERIFY(panel.Show());

        const QImage before = unknown->Render();
        // An unknown icon id leaves the button without an icon, and it renders exactly as before.
        unknown->SetIcon(4711, kIconLeft);
        QVERIFY(!unknown->HasIcon());
        QCOMPARE(unknown->Render(), before);

        known->SetIcon(205, kIconLeft);
        QVERIFY(known->HasIcon());
        QCOMPARE(known->IconRect(), QRect(3, 8, 12, 12));  // m_inset from the left, centred
        const QColor inIcon = known->Render().pixelColor(QPoint(4, 14));
        // The pixel test allows for smoothing, asking only for a strongly red pixel inside the
        // icon.
        QVERIFY(inIcon.red() > 150 && inIcon.green() < 80 && inIcon.blue() < 80);

        above->SetIcon(206, kIconAbove);
        QCOMPARE(above->IconRect(), QRect(19, 2, 12, 12));  // top = 28 / 2 - 12
        known->SetIcon(207, kIconRight);
        // On the right, the icon ends 3 pixels in from the right edge: 50 - 3 - 12 = 35.
        QCOMPARE(known->IconRect(), QRect(35, 8, 12, 12));
        known->SetIcon(999, kIconRight);  // a missing icon frees the old one
        QVERIFY(!known->HasIcon());
    }

    void tooltipFollowsTheCheck()
    {
        CFlatButton button(QStringLiteral("R"), 0x9003);
        button.SetCheck(1);
        QVERIFY(button.CurrentTooltip().isEmpty());  // no tooltip made
        button.SetTooltipText(QStringLiteral("off"), QStringLiteral("on"));
        QCOMPARE(button.CurrentTooltip(), QStringLiteral("on"));
        button.SetCheck(0);
        QCOMPARE(button.CurrentTooltip(), QStringLiteral("off"));
        // With one text only, the same tooltip shows in both states.
        button.SetTooltipText(QStringLiteral("off"));
        button.SetCheck(1);
        QCOMPARE(button.CurrentTooltip(), QStringLiteral("off"));
    }

    void disabledDrawsGreyText()
    {
        Panel panel;
        CFlatButton* button = panel.Add(QStringLiteral("IIII"), BS_PUSHBUTTON);
        // A disabled button draws its text in the grey text colour only and ignores clicks.
        button->setEnabled(false);
        QVERIFY(panel.Show());
        const QImage image = button->Render();
        QVERIFY(!PixelsOf(image, GetSysColor(COLOR_GRAYTEXT)).empty());
        QVERIFY(PixelsOf(image, GetSysColor(COLOR_BTNTEXT)).empty());
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks.size(), 0);
    }
};

QTEST_MAIN(FlatButtonTest)
#include "flat_button_test.moc"

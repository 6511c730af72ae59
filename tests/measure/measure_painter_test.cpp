// Drawing of measurements, checked by the pixels of a QImage: the transform with scale and
// offsets, each item's own pen, font and colour, label lines, the total of a continuous line,
// circles and arcs, the chain in progress, antialiasing off.
#include "measure/measure_geometry.h"
#include "measure/measure_item.h"
#include "measure/measure_list.h"
#include "measure/ui/measure_painter.h"
#include "settings/log_font_qt.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QGuiApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[24] = "measure_painter_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

constexpr uint32_t kRed = 0x000000FF;   // 0x00BBGGRR
constexpr uint32_t kBlue = 0x00FF0000;
const QRgb kWhite = qRgb(255, 255, 255);

MeasureSettings Look(int style = kPenSolid, int width = 1, uint32_t colour = kRed)
{
    MeasureSettings look;
    look.lineType = style;
    look.lineWidth = width;
    look.lineColor = colour;
    look.textColor = kBlue;
    look.fontSize = 16;
    look.labelFont.lfHeight = -16;
    look.labelFont.lfQuality = 3; // not antialiased: label pixels are pure
    look.labelFont.SetFaceName(u"DejaVu Sans");
    look.decimals = 3;
    return look;
}

std::unique_ptr<CMeasureItem> Item(int kind, QList<QPoint> points, QStringList labels,
                                   const MeasureSettings& look = Look())
{
    return MakeMeasureItem(kind, std::move(points), std::move(labels), look);
}

QImage White(int w = 240, int h = 160)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

QImage Draw(const CMeasureList& items, double s = 1, double ox = 0, double oy = 0,
            const MeasureChain& chain = {}, const MeasureSettings& look = Look(),
            QSize size = QSize(240, 160))
{
    QImage image = White(size.width(), size.height());
    QPainter painter(&image);
    DrawMeasurements(painter, s, ox, oy, items, chain, look);
    return image;
}

bool IsRed(QRgb c)
{
    return c == qRgb(255, 0, 0);
}

bool IsBlue(QRgb c)
{
    return c == qRgb(0, 0, 255);
}

// Red pixels within distance 1 of (x, y).
bool RedNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && IsRed(image.pixel(x + dx, y + dy)))
                return true;
    return false;
}

int CountIf(const QImage& image, QRect area, bool (*test)(QRgb))
{
    int count = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// The image of texts alone, each written in the label look with its top left corner at its
// point, for comparing label areas.
QImage TextsAt(const QList<std::pair<QString, QPoint>>& texts, const MeasureSettings& look = Look())
{
    QImage image = White();
    QPainter painter(&image);
    const QFont font = FontFromLogFont(look.labelFont);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 255));
    for (const auto& [text, topLeft] : texts)
        painter.drawText(topLeft + QPoint(0, QFontMetrics(font).ascent()), text);
    return image;
}

bool SameArea(const QImage& a, const QImage& b, QRect area)
{
    area = area.intersected(a.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

TEST(MeasurePainter, TransformTruncatesTowardZero)
{
    EXPECT_EQ(MeasureToWindow({10, 20}, 1.5, 0, 0), QPoint(15, 30));
    EXPECT_EQ(MeasureToWindow({3, 3}, 1.5, 0, 0), QPoint(4, 4));       // 4.5
    EXPECT_EQ(MeasureToWindow({1, 1}, 0.75, 2, 2), QPoint(-1, -1));    // -1.25
    EXPECT_EQ(MeasureToWindow({100, 50}, 1, 30, 20), QPoint(70, 30));
}

TEST(MeasurePainter, LineWithScaleAndOffsets)
{
    CMeasureList items;
    items.Append(Item(kMeasureLine, {{20, 10}, {80, 10}, {200, 200}}, {QStringLiteral("L:1")}));
    // Scale 1, no offset.
    QImage image = Draw(items);
    EXPECT_TRUE(IsRed(image.pixel(20, 10)));
    EXPECT_TRUE(IsRed(image.pixel(50, 10)));
    EXPECT_EQ(image.pixel(50, 11), kWhite);
    EXPECT_EQ(image.pixel(50, 9), kWhite);
    // Scroll offsets (picture pixels) at scale 1: drawn where the window shows them.
    image = Draw(items, 1, 15, 4);
    EXPECT_TRUE(IsRed(image.pixel(35, 6)));
    EXPECT_EQ(image.pixel(35, 10), kWhite);
    // Scale 2, offsets 0 (saving at zoom 2): twice as far from the origin, still 1 pixel wide.
    image = Draw(items, 2, 0, 0);
    EXPECT_TRUE(IsRed(image.pixel(100, 20)));
    EXPECT_TRUE(IsRed(image.pixel(45, 20)));
    EXPECT_EQ(CountIf(image, QRect(100, 0, 1, 160), IsRed), 1);
}

TEST(MeasurePainter, PenWidthIsNotScaledAndAntialiasingIsOff)
{
    CMeasureList items;
    items.Append(Item(kMeasureLine, {{10, 10}, {110, 10}, {300, 300}}, {}, Look(kPenSolid, 3)));
    items.Append(Item(kMeasureLine, {{10, 30}, {90, 70}, {300, 300}}, {}, Look(kPenSolid, 1)));
    const QImage image = Draw(items, 2, 0, 0);
    // Three pixels across at any scale.
    EXPECT_EQ(CountIf(image, QRect(100, 0, 1, 40), IsRed), 3);
    // Only pure pen colour and pure background: no blended pixels anywhere.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_TRUE(IsRed(image.pixel(x, y)) || image.pixel(x, y) == kWhite) << x << "," << y;
}

TEST(MeasurePainter, EachItemKeepsItsOwnPenStyle)
{
    CMeasureList items;
    items.Append(Item(kMeasureLine, {{0, 10}, {200, 10}, {300, 300}}, {}, Look(kPenDash, 1)));
    items.Append(Item(kMeasureLine, {{0, 30}, {200, 30}, {300, 300}}, {}, Look(kPenDash, 2)));
    items.Append(Item(kMeasureLine, {{0, 50}, {200, 50}, {300, 300}}, {}, Look(kPenSolid, 1)));
    // The settings now say solid: stored items keep their own look.
    const QImage image = Draw(items, 1, 0, 0, {}, Look(kPenSolid, 1));
    const int dashed = CountIf(image, QRect(0, 10, 200, 1), IsRed);
    EXPECT_GT(dashed, 40);
    EXPECT_LT(dashed, 180);                                      // gaps: dashes
    EXPECT_GE(CountIf(image, QRect(1, 30, 198, 1), IsRed), 198); // wide: solid
    EXPECT_GE(CountIf(image, QRect(1, 50, 198, 1), IsRed), 198);
}

TEST(MeasurePainter, LabelLinesInTheItemsFontAndColour)
{
    CMeasureList items;
    const QStringList labels = {QStringLiteral("R:1.234mm"), QStringLiteral("A:4.784mm2"),
                                QStringLiteral("G:7.753mm")};
    const MeasureSettings look = Look();
    items.Append(Item(kMeasureRadiusCircle, {{60, 60}, {90, 60}, {120, 40}}, labels, look));
    const QImage image = Draw(items);
    // The table's 14 pixels for size 16 are less than the font's line height: the step follows
    // the font.
    const int step = QFontMetrics(FontFromLogFont(look.labelFont)).height();
    ASSERT_EQ(LabelLineStep(look.fontSize), 14);
    ASSERT_GT(step, 14);
    const QImage expected = TextsAt({{labels[0], {120, 40}}, {labels[1], {120, 40 + step}},
                                     {labels[2], {120, 40 + 2 * step}}},
                                    look);
    const QRect area(120, 20, 120, 3 * step + 40);
    EXPECT_TRUE(SameArea(image, expected, area));
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(CountIf(image, QRect(120, 40 + k * step, 100, step), IsBlue), 20) << k;
    EXPECT_EQ(CountIf(image, QRect(120, 20, 100, 20), IsBlue), 0); // nothing above the anchor
}

// The rows holding blue pixels: first and last, or (-1, -1) when none.
std::pair<int, int> BlueRows(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (CountIf(image, QRect(0, y, image.width(), 1), IsBlue) > 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

// For every label font size from 8 to 72, the three lines of a label do not overlap: each line,
// drawn alone, ends above the row where the next one starts, and the lines are at least as far
// apart as the table's step.
TEST(MeasurePainter, LabelLinesNeverOverlap)
{
    const QString text = QStringLiteral("AGgjy:1.25\u00B0");
    for (int size = 8; size <= 72; ++size) {
        MeasureSettings look = Look();
        look.fontSize = size;
        look.labelFont.lfHeight = -size;
        std::pair<int, int> rows[3];
        for (int k = 0; k < 3; ++k) {
            QStringList labels = {QString(), QString(), QString()};
            labels[k] = text;
            CMeasureList items;
            // The circle lies outside the image; only the label is seen.
            items.Append(Item(kMeasureRadiusCircle, {{-200, -200}, {-190, -200}, {10, 10}}, labels,
                              look));
            rows[k] = BlueRows(Draw(items, 1, 0, 0, {}, look, QSize(420, 300)));
            ASSERT_GE(rows[k].first, 0) << "size " << size << " line " << k;
        }
        const int step = rows[1].first - rows[0].first;
        EXPECT_GE(step, LabelLineStep(size)) << "size " << size;
        EXPECT_EQ(rows[2].first - rows[1].first, step) << "size " << size;
        EXPECT_LT(rows[0].second, rows[1].first) << "size " << size;
        EXPECT_LT(rows[1].second, rows[2].first) << "size " << size;
    }
}

TEST(MeasurePainter, ContinuousLineTotal)
{
    const MeasureSettings look = Look();
    const int step =
        LabelLineStepFor(FontFromLogFont(look.labelFont), LabelLineStep(look.fontSize));
    CMeasureList items;
    // P0, P1, A1, P2, A2, P3, A3.
    items.Append(Item(kMeasureContinuousLine,
                      {{10, 10}, {60, 10}, {60, 20}, {60, 60}, {64, 40}, {120, 60}, {120, 80}},
                      {QStringLiteral("1.250"), QStringLiteral("2.500"), QStringLiteral("0.125")},
                      look));
    QImage image = Draw(items, 1, 0, 0, {}, look);
    EXPECT_TRUE(IsRed(image.pixel(30, 10)));  // P0-P1
    EXPECT_TRUE(IsRed(image.pixel(60, 40)));  // P1-P2
    EXPECT_TRUE(IsRed(image.pixel(90, 60)));  // P2-P3
    const QRect area(120, 80, 120, 2 * step + 20);
    EXPECT_TRUE(SameArea(image,
                         TextsAt({{QStringLiteral("0.125"), {120, 80}},
                                  {QStringLiteral("T:3.875mm"), {120, 80 + step}}},
                                 look),
                         area));
    EXPECT_GT(CountIf(image, QRect(150, 80 + step, 80, step), IsBlue), 20); // wider than "0.125"

    // Labels that add up to 0: no total line.
    CMeasureList zero;
    zero.Append(Item(kMeasureContinuousLine, {{10, 10}, {60, 10}, {60, 20}, {120, 60}, {120, 80}},
                     {QStringLiteral("0.000"), QStringLiteral("0.000")}, look));
    image = Draw(zero, 1, 0, 0, {}, look);
    EXPECT_TRUE(SameArea(image, TextsAt({{QStringLiteral("0.000"), {120, 80}}}, look), area));
    EXPECT_GT(CountIf(image, QRect(120, 80, 100, step), IsBlue), 10);
}

TEST(MeasurePainter, CirclesPassThroughTheirRim)
{
    CMeasureList items;
    items.Append(Item(kMeasureRadiusCircle, {{60, 60}, {90, 60}, {300, 300}}, {}));
    items.Append(Item(kMeasureDiameterCircle, {{170, 60}, {150, 60}, {190, 60}, {300, 300}}, {}));
    const QImage image = Draw(items);
    // Radius circle: outline through the rim point, 30 from the centre all round; not filled.
    EXPECT_TRUE(RedNear(image, 90, 60));
    EXPECT_TRUE(RedNear(image, 30, 60));
    EXPECT_TRUE(RedNear(image, 60, 30));
    EXPECT_TRUE(RedNear(image, 60, 90));
    EXPECT_TRUE(RedNear(image, 60 + 21, 60 + 21));
    EXPECT_EQ(image.pixel(60, 50), kWhite);
    EXPECT_TRUE(IsRed(image.pixel(75, 60))); // the radius line
    // Diameter circle about the midpoint through both ends, with the diameter line.
    EXPECT_TRUE(RedNear(image, 170, 40));
    EXPECT_TRUE(RedNear(image, 170, 80));
    EXPECT_TRUE(IsRed(image.pixel(170, 60)));
}

TEST(MeasurePainter, ArcThroughTheMiddlePointBothWaysRound)
{
    // Points on the circle of radius 50 about (100, 80).
    const QPoint a(150, 80), b(100, 30), c(50, 80), opposite(100, 130);
    for (bool reversed : {false, true}) {
        QImage image = White();
        QPainter painter(&image);
        painter.setPen(MeasurePen(kPenSolid, 1, kRed));
        if (reversed)
            DrawArcThroughThree(painter, c, b, a);
        else
            DrawArcThroughThree(painter, a, b, c);
        painter.end();
        EXPECT_TRUE(RedNear(image, b.x(), b.y())) << reversed;
        EXPECT_TRUE(RedNear(image, a.x(), a.y())) << reversed;
        EXPECT_TRUE(RedNear(image, c.x(), c.y())) << reversed;
        EXPECT_FALSE(RedNear(image, opposite.x(), opposite.y())) << reversed;
    }
    // Collinear points: nothing.
    QImage image = White();
    QPainter painter(&image);
    painter.setPen(MeasurePen(kPenSolid, 1, kRed));
    DrawArcThroughThree(painter, {10, 10}, {20, 20}, {30, 30});
    painter.end();
    EXPECT_EQ(CountIf(image, image.rect(), IsRed), 0);

    // A stored arc: the arc and both radii to the centre.
    CMeasureList items;
    items.Append(Item(kMeasureArc, {a, b, c, {100, 80}, {300, 300}}, {}));
    image = Draw(items);
    EXPECT_TRUE(RedNear(image, 100, 30));
    EXPECT_TRUE(IsRed(image.pixel(125, 80)));
    EXPECT_TRUE(IsRed(image.pixel(75, 80)));
}

TEST(MeasurePainter, ChainInProgress)
{
    const MeasureSettings look = Look(kPenSolid, 1, kRed);
    // Continuous line: P0, P1, A1, P2 (the segment to P2 waits for its label).
    MeasureChain chain{1, {{10, 10}, {100, 10}, {100, 20}, {100, 100}}, {QStringLiteral("1.000")}};
    QImage image = Draw({}, 1, 0, 0, chain, look);
    EXPECT_TRUE(IsRed(image.pixel(50, 10)));
    EXPECT_TRUE(IsRed(image.pixel(100, 60)));
    EXPECT_GT(CountIf(image, QRect(100, 20, 60, 13), IsBlue), 10);

    // Polygon: edges to every vertex but the newest, and the closing edge from the one before.
    chain = MeasureChain{2, {{10, 10}, {100, 10}, {100, 100}, {10, 100}}, {}};
    image = Draw({}, 1, 0, 0, chain, look);
    EXPECT_TRUE(IsRed(image.pixel(50, 10)));    // V0-V1
    EXPECT_TRUE(IsRed(image.pixel(100, 50)));   // V1-V2
    EXPECT_EQ(image.pixel(50, 100), kWhite);    // V2-V3 is the newest edge
    EXPECT_TRUE(IsRed(image.pixel(55, 55)));    // closing edge V2-V0
    // One point: nothing.
    image = Draw({}, 1, 0, 0, MeasureChain{2, {{10, 10}}, {}}, look);
    EXPECT_EQ(CountIf(image, image.rect(), IsRed), 0);
}

TEST(MeasurePainter, EveryKindDrawsItsShapes)
{
    CMeasureList items;
    items.Append(Item(kMeasurePointToLine, {{10, 10}, {110, 10}, {60, 50}, {60, 10}, {300, 300}}, {}));
    items.Append(Item(kMeasureThreePointCircle, {{180, 60}, {180, 30}, {150, 60}, {210, 60}, {300, 300}}, {}));
    items.Append(Item(kMeasurePolygon, {{10, 100}, {60, 100}, {60, 150}, {60, 150}, {60, 150}}, {}));
    items.Append(Item(kMeasureThreePointAngle, {{120, 150}, {150, 100}, {180, 150}, {300, 300}}, {}));
    items.Append(Item(kMeasureFourPointAngle, {{200, 100}, {230, 100}, {215, 90}, {215, 120}, {300, 300}}, {}));
    items.Append(Item(kMeasureLine, {{1, 1}}, {})); // too few points: skipped
    const QImage image = Draw(items);
    EXPECT_TRUE(IsRed(image.pixel(90, 10)));   // reference line
    EXPECT_TRUE(IsRed(image.pixel(60, 30)));   // perpendicular
    EXPECT_TRUE(RedNear(image, 180, 30));      // three-point circle through its rim
    EXPECT_TRUE(IsRed(image.pixel(195, 60)));  // its radius to P3
    EXPECT_TRUE(IsRed(image.pixel(35, 100)));  // polygon edge
    EXPECT_TRUE(RedNear(image, 35, 125));      // polygon closing edge
    EXPECT_TRUE(RedNear(image, 135, 125));     // angle arm
    EXPECT_TRUE(RedNear(image, 165, 125));     // other arm
    EXPECT_TRUE(IsRed(image.pixel(215, 110))); // second line of the four-point angle
}

} // namespace

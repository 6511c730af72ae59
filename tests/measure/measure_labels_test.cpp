// Label texts of every kind, every unit, decimals 2 to 5, several picture sizes, zooms and
// divisors; the expected texts were worked out separately from the written formulas. Then the
// edge cases: refused clicks, zero arms, nearly straight angles, totals, the German locale.
#include "measure/measure_geometry.h"
#include "measure/measure_item.h"
#include "measure/measure_labels.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Window points of each kind's row in the table.
const QList<QPoint> kPoints[] = {
    {},
    {{3, 4}, {103, 79}},                                                  // 1 line
    {{10, 10}, {130, 60}},                                                // 2 one segment
    {{10, 20}, {200, 80}, {60, 150}},                                     // 3 line, then point
    {{300, 200}, {357, 233}},                                             // 4 centre, rim
    {{100, 100}, {221, 160}},                                             // 5 diameter ends
    {{100, 100}, {180, 60}, {260, 140}},                                  // 6
    {{100, 100}, {180, 60}, {260, 140}},                                  // 7 start, through, end
    {{20, 20}, {220, 35}, {180, 190}, {90, 120}, {30, 160}, {30, 160}, {30, 160}}, // 8 picture
};

// One row of expected labels: kind picks both the point list in kPoints and the label function in
// LabelsOf; unit, zoom and picture size go to UnitScale, and divisor is the N passed to each label
// function.
struct LabelCase {
    int kind;
    const char* unit;
    int decimals;
    double zoom;
    int width, height; // picture size as loaded
    double divisor;
    // Labels in the order the function returns them, joined by '|'.
    const char* labels; // joined by '|'
};

// The mm and um rows carry the same numbers, and cm is mm / 10; kind 2 prints a bare number; Angle
// always shows two decimals, and Arc does not change with unit or divisor. Example for kind 1: the
// 125-pixel line times M = 0.02963 * 2.368333 = 0.070174, times 10 / 60, gives 1.46196, so
// "L:1.462mm".
const LabelCase kCases[] = {
    {1, "mm", 3, 1.0, 640, 480, 60.0, "L:1.462mm"},
    {1, "cm", 3, 1.0, 640, 480, 60.0, "L:0.146cm"},
    {1, "mil", 3, 1.0, 640, 480, 60.0, "L:57.557mil"},
    {1, "inch", 3, 1.0, 640, 480, 60.0, "L:0.058inch"},
    {1, "um", 3, 1.0, 640, 480, 60.0, "L:1.462um"},
    {1, "mm", 2, 1.0, 640, 480, 60.0, "L:1.46mm"},
    {1, "mm", 4, 1.0, 640, 480, 60.0, "L:1.4620mm"},
    {1, "mm", 5, 1.0, 640, 480, 60.0, "L:1.46195mm"},
    {2, "mm", 3, 1.0, 640, 480, 60.0, "1.520"},
    {2, "cm", 3, 1.0, 640, 480, 60.0, "0.152"},
    {2, "mil", 3, 1.0, 640, 480, 60.0, "59.859"},
    {2, "inch", 3, 1.0, 640, 480, 60.0, "0.060"},
    {2, "um", 3, 1.0, 640, 480, 60.0, "1.520"},
    {2, "mm", 2, 1.0, 640, 480, 60.0, "1.52"},
    {2, "mm", 4, 1.0, 640, 480, 60.0, "1.5204"},
    {2, "mm", 5, 1.0, 640, 480, 60.0, "1.52043"},
    {3, "mm", 3, 1.0, 640, 480, 60.0, "L:1.273mm"},
    {3, "cm", 3, 1.0, 640, 480, 60.0, "L:0.127cm"},
    {3, "mil", 3, 1.0, 640, 480, 60.0, "L:50.103mil"},
    {3, "inch", 3, 1.0, 640, 480, 60.0, "L:0.050inch"},
    {3, "um", 3, 1.0, 640, 480, 60.0, "L:1.273um"},
    {3, "mm", 2, 1.0, 640, 480, 60.0, "L:1.27mm"},
    {3, "mm", 4, 1.0, 640, 480, 60.0, "L:1.2726mm"},
    {3, "mm", 5, 1.0, 640, 480, 60.0, "L:1.27262mm"},
    {4, "mm", 3, 1.0, 640, 480, 60.0, "R:0.770mm|A:1.864mm2|G:4.840mm"},
    {4, "cm", 3, 1.0, 640, 480, 60.0, "R:0.077cm|A:0.019cm2|G:0.484cm"},
    {4, "mil", 3, 1.0, 640, 480, 60.0, "R:30.327mil|A:2889.471mil2|G:190.552mil"},
    {4, "inch", 3, 1.0, 640, 480, 60.0, "R:0.030inch|A:0.003inch2|G:0.191inch"},
    {4, "um", 3, 1.0, 640, 480, 60.0, "R:0.770um|A:1.864um2|G:4.840um"},
    {4, "mm", 2, 1.0, 640, 480, 60.0, "R:0.77mm|A:1.86mm2|G:4.84mm"},
    {4, "mm", 4, 1.0, 640, 480, 60.0, "R:0.7703mm|A:1.8642mm2|G:4.8400mm"},
    {4, "mm", 5, 1.0, 640, 480, 60.0, "R:0.77031mm|A:1.86417mm2|G:4.84003mm"},
    {5, "mm", 3, 1.0, 640, 480, 60.0, "R:0.790mm|A:1.960mm2|G:4.962mm"},
    {5, "cm", 3, 1.0, 640, 480, 60.0, "R:0.079cm|A:0.020cm2|G:0.496cm"},
    {5, "mil", 3, 1.0, 640, 480, 60.0, "R:31.095mil|A:3037.508mil2|G:195.373mil"},
    {5, "inch", 3, 1.0, 640, 480, 60.0, "R:0.031inch|A:0.003inch2|G:0.195inch"},
    {5, "um", 3, 1.0, 640, 480, 60.0, "R:0.790um|A:1.960um2|G:4.962um"},
    {5, "mm", 2, 1.0, 640, 480, 60.0, "R:0.79mm|A:1.96mm2|G:4.96mm"},
    {5, "mm", 4, 1.0, 640, 480, 60.0, "R:0.7898mm|A:1.9597mm2|G:4.9625mm"},
    {5, "mm", 5, 1.0, 640, 480, 60.0, "R:0.78980mm|A:1.95968mm2|G:4.96246mm"},
    {6, "mm", 3, 1.0, 640, 480, 60.0, "R:1.022mm|A:3.280mm2|G:6.420mm"},
    {6, "cm", 3, 1.0, 640, 480, 60.0, "R:0.102cm|A:0.033cm2|G:0.642cm"},
    {6, "mil", 3, 1.0, 640, 480, 60.0, "R:40.229mil|A:5084.217mil2|G:252.765mil"},
    {6, "inch", 3, 1.0, 640, 480, 60.0, "R:0.040inch|A:0.005inch2|G:0.253inch"},
    {6, "um", 3, 1.0, 640, 480, 60.0, "R:1.022um|A:3.280um2|G:6.420um"},
    {6, "mm", 2, 1.0, 640, 480, 60.0, "R:1.02mm|A:3.28mm2|G:6.42mm"},
    {6, "mm", 4, 1.0, 640, 480, 60.0, "R:1.0218mm|A:3.2801mm2|G:6.4202mm"},
    {6, "mm", 5, 1.0, 640, 480, 60.0, "R:1.02181mm|A:3.28013mm2|G:6.42023mm"},
    {7, "mm", 3, 1.0, 640, 480, 60.0, "R:1.006mm|Angle:143.84°|Arc:215.892"},
    {7, "cm", 3, 1.0, 640, 480, 60.0, "R:0.101cm|Angle:143.84°|Arc:215.892"},
    {7, "mil", 3, 1.0, 640, 480, 60.0, "R:39.599mil|Angle:143.84°|Arc:215.892"},
    {7, "inch", 3, 1.0, 640, 480, 60.0, "R:0.040inch|Angle:143.84°|Arc:215.892"},
    {7, "um", 3, 1.0, 640, 480, 60.0, "R:1.006um|Angle:143.84°|Arc:215.892"},
    {7, "mm", 2, 1.0, 640, 480, 60.0, "R:1.01mm|Angle:143.84°|Arc:215.89"},
    {7, "mm", 4, 1.0, 640, 480, 60.0, "R:1.0058mm|Angle:143.84°|Arc:215.8924"},
    {7, "mm", 5, 1.0, 640, 480, 60.0, "R:1.00582mm|Angle:143.84°|Arc:215.89244"},
    {8, "mm", 3, 1.0, 640, 480, 60.0, "A:3.043mm2"},
    {8, "cm", 3, 1.0, 640, 480, 60.0, "A:0.030cm2"},
    {8, "mil", 3, 1.0, 640, 480, 60.0, "A:4716.407mil2"},
    {8, "inch", 3, 1.0, 640, 480, 60.0, "A:0.005inch2"},
    {8, "um", 3, 1.0, 640, 480, 60.0, "A:3.043um2"},
    {8, "mm", 2, 1.0, 640, 480, 60.0, "A:3.04mm2"},
    {8, "mm", 4, 1.0, 640, 480, 60.0, "A:3.0428mm2"},
    {8, "mm", 5, 1.0, 640, 480, 60.0, "A:3.04284mm2"},
    {1, "mm", 3, 1.0, 2560, 1920, 60.0, "L:0.367mm"},
    {4, "cm", 4, 1.0, 2560, 1920, 60.0, "R:0.0193cm|A:0.0012cm2|G:0.1214cm"},
    {1, "mm", 3, 1.0, 2048, 1536, 60.0, "L:0.458mm"},
    {4, "cm", 4, 1.0, 2048, 1536, 60.0, "R:0.0242cm|A:0.0018cm2|G:0.1518cm"},
    {1, "mm", 3, 1.0, 1600, 1200, 60.0, "L:0.586mm"},
    {4, "cm", 4, 1.0, 1600, 1200, 60.0, "R:0.0309cm|A:0.0030cm2|G:0.1940cm"},
    {1, "mm", 3, 1.0, 1280, 960, 60.0, "L:0.735mm"},
    {4, "cm", 4, 1.0, 1280, 960, 60.0, "R:0.0387cm|A:0.0047cm2|G:0.2433cm"},
    {1, "mm", 3, 1.0, 1920, 2560, 60.0, "L:1.462mm"},
    {4, "cm", 4, 1.0, 1920, 2560, 60.0, "R:0.0770cm|A:0.0186cm2|G:0.4840cm"},
    {1, "mm", 3, 0.25, 640, 480, 60.0, "L:5.848mm"},
    {6, "mm", 3, 0.25, 640, 480, 60.0, "R:4.087mm|A:52.482mm2|G:25.681mm"},
    {8, "mm", 3, 0.25, 640, 480, 60.0, "A:3.043mm2"},
    {1, "mm", 3, 1.5, 640, 480, 60.0, "L:0.975mm"},
    {6, "mm", 3, 1.5, 640, 480, 60.0, "R:0.681mm|A:1.458mm2|G:4.280mm"},
    {8, "mm", 3, 1.5, 640, 480, 60.0, "A:3.043mm2"},
    {1, "mm", 3, 2.0, 640, 480, 60.0, "L:0.731mm"},
    {6, "mm", 3, 2.0, 640, 480, 60.0, "R:0.511mm|A:0.820mm2|G:3.210mm"},
    {8, "mm", 3, 2.0, 640, 480, 60.0, "A:3.043mm2"},
    {1, "mil", 2, 1.0, 2560, 1920, 1180.3, "L:0.73mil"},
    {5, "mil", 2, 1.0, 2560, 1920, 1180.3, "R:0.40mil|A:0.49mil2|G:2.49mil"},
    {7, "mil", 2, 1.0, 2560, 1920, 1180.3, "R:0.51mil|Angle:143.84°|Arc:215.89"},
    {1, "mil", 2, 1.0, 2560, 1920, 0.7, "L:1237.72mil"},
    {5, "mil", 2, 1.0, 2560, 1920, 0.7, "R:668.66mil|A:1404641.88mil2|G:4201.34mil"},
    {7, "mil", 2, 1.0, 2560, 1920, 0.7, "R:851.55mil|Angle:143.84°|Arc:215.89"},
};

// Builds the scale M once per row, then calls the label function for the row's kind. The .value()
// calls for kinds 6 and 7 expect a circle, which these clicks give.
QStringList LabelsOf(const LabelCase& c)
{
    const QString unit = QString::fromLatin1(c.unit);
    // QString stores UTF-16 code units, so the view reads the same units as char16_t without a
    // copy.
    const double M = UnitScale(std::u16string_view(reinterpret_cast<const char16_t*>(unit.utf16()),
                                                   static_cast<size_t>(unit.size())),
                               c.zoom, c.width, c.height);
    const double N = c.divisor;
    const int d = c.decimals;
    const QList<QPoint>& p = kPoints[c.kind];
    switch (c.kind) {
    case 1: return {LineLabel(p[0], p[1], M, N, d, unit)};
    case 2: return {SegmentLabel(p[0], p[1], M, N, d)};
    case 3: return {PointToLineLabel(p[0], p[1], p[2], M, N, d, unit)};
    case 4: return RadiusCircleLabels(p[0], p[1], M, N, d, unit);
    case 5: return DiameterCircleLabels(p[0], p[1], M, N, d, unit);
    case 6: return ThreePointCircleLabels(p[0], p[1], p[2], M, N, d, unit).value().labels;
    case 7: return ArcLabels(p[0], p[1], p[2], M, N, d, unit).value().labels;
    case 8: return {PolygonLabel(p, c.zoom, M, N, d, unit)};
    default: return {};
    }
}

TEST(MeasureLabels, EveryKindUnitAndDecimals)
{
    for (const LabelCase& c : kCases) {
        // The message names every parameter, so a failing row can be found among the many that
        // share a kind.
        EXPECT_EQ(LabelsOf(c).join(QLatin1Char('|')), QString::fromUtf8(c.labels))
            << "kind " << c.kind << " unit " << c.unit << " decimals " << c.decimals << " zoom "
            << c.zoom << " size " << c.width << "x" << c.height << " divisor " << c.divisor;
    }
}

// Labels must keep the decimal point even when C formatting would use a comma; LC_NUMERIC is saved
// and put back at the end.
TEST(MeasureLabels, DecimalPointUnderAGermanLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // The test skips, with the locale unchanged, when the German locale cannot be set.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps makes it)";
    char probe[16];
    // The probe confirms the comma locale is in force, so a pass cannot come from a locale that
    // never changed.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale is really in force
    for (const LabelCase& c : kCases)
        EXPECT_EQ(LabelsOf(c).join(QLatin1Char('|')), QString::fromUtf8(c.labels));
    // The total reads "1.250" and "2.500" with a point under this locale too: 1.25 + 2.5 = 3.75.
    EXPECT_EQ(ChainTotalLabel({QStringLiteral("1.250"), QStringLiteral("2.500")}, 3,
                              QStringLiteral("mm")),
              QStringLiteral("T:3.750mm"));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(MeasureLabels, HundredPixelLineAtZoomOneAndTwo)
{
    // M at zoom 2 is half of M at zoom 1, so 200 px at zoom 2 measures the same as 100 px at zoom
    // 1.
    const double M1 = UnitScale(u"mm", 1.0, 640, 480);
    const double M2 = UnitScale(u"mm", 2.0, 640, 480);
    // 100 * 0.02963 * 2.368333 * 10 / 60 = 1.16956...
    EXPECT_EQ(LineLabel({0, 0}, {100, 0}, M1, 60, 3, u"mm"), QStringLiteral("L:1.170mm"));
    EXPECT_EQ(LineLabel({0, 0}, {200, 0}, M2, 60, 3, u"mm"), QStringLiteral("L:1.170mm"));
    EXPECT_EQ(LineLabel({0, 0}, {100, 0}, UnitScale(u"cm", 1.0, 640, 480), 60, 4, u"cm"),
              QStringLiteral("L:0.1170cm"));
    EXPECT_EQ(LineLabel({0, 0}, {100, 0}, UnitScale(u"inch", 1.0, 640, 480), 60, 5, u"inch"),
              QStringLiteral("L:0.04605inch")); // 1.16956 / 25.4
    // A zero-length line prints zeros, not "nan".
    EXPECT_EQ(LineLabel({7, 7}, {7, 7}, M1, 60, 2, u"mm"), QStringLiteral("L:0.00mm"));
}

// The angle between the two arms at V, always two decimals and a degree sign: arms on opposite
// sides give 180, arms on the same side give 0 whatever their lengths, and arms (50,0) and
// (50,-50) give 45.
TEST(MeasureLabels, Angles)
{
    struct Case {
        QPoint p1, v, p3;
        const char16_t* text;
    };
    const Case cases[] = {
        {{150, 50}, {50, 50}, {50, -50}, u"90.00\u00b0"},
        {{10, 50}, {50, 50}, {90, 50}, u"180.00\u00b0"}, // P1 left of V, P3 right of it
        {{90, 50}, {50, 50}, {10, 50}, u"0.00\u00b0"},
        {{10, 50}, {50, 50}, {30, 50}, u"0.00\u00b0"},
        {{10, 10}, {50, 50}, {90, 90}, u"0.00\u00b0"},   // one oblique line
        {{50, 10}, {50, 50}, {50, 90}, u"180.00\u00b0"}, // vertical: P1 above V, P3 below
        {{50, 90}, {50, 50}, {50, 10}, u"0.00\u00b0"},
        {{100, 50}, {50, 50}, {100, 0}, u"45.00\u00b0"},
        {{0, 50}, {50, 50}, {100, 0}, u"135.00\u00b0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreePointAngleLabel(c.p1, c.v, c.p3), QString::fromUtf16(c.text))
            << c.p1.x() << "," << c.p1.y() << " " << c.p3.x() << "," << c.p3.y();
    }
    // The angle between lines P1–P2 and P3–P4: a horizontal line and a vertical one, then two
    // diagonals, both give 90.
    EXPECT_EQ(FourPointAngleLabel({0, 0}, {100, 0}, {50, -50}, {50, 50}),
              QString::fromUtf16(u"90.00\u00b0"));
    EXPECT_EQ(FourPointAngleLabel({0, 0}, {100, 100}, {0, 100}, {100, 0}),
              QString::fromUtf16(u"90.00\u00b0"));
    // Line 2 has length zero and lies on line 1: both its ends are the intersection, so its arm
    // has no direction and the value is not a number.
    EXPECT_EQ(FourPointAngleLabel({0, 0}, {10, 0}, {5, 0}, {5, 0}),
              QString::fromUtf16(u"nan\u00b0"));
}

TEST(MeasureLabels, NearlyStraightAnglesAreNumbers)
{
    // Nearly parallel lines and nearly straight angles with long arms: the cosine may come out a
    // rounding step beyond 1, which must still read as an angle.
    for (int a = 1000; a < 5000; a += 7) {
        for (int b : {1, a / 3, a - 1}) {
            const QString four = FourPointAngleLabel({0, 0}, {a, b}, {1, 0}, {a + 1, b + 1});
            const QString three = ThreePointAngleLabel({-a, -b}, {0, 0}, {a, b + 1});
            EXPECT_FALSE(four.contains(QLatin1String("nan"))) << a << " " << b;
            EXPECT_FALSE(three.contains(QLatin1String("nan"))) << a << " " << b;
        }
    }
}

// Each refusal comes back as an empty result from every routine, so no label is drawn for these
// clicks.
TEST(MeasureGeometry, RefusedCircles)
{
    // Collinear, coincident, and (for the three-point circle) P3.y = P1.y with distinct x.
    const QPoint cases[][3] = {
        {{0, 0}, {50, 50}, {100, 100}}, {{0, 0}, {0, 50}, {0, 100}}, {{0, 5}, {50, 5}, {90, 5}},
        {{7, 7}, {7, 7}, {30, 40}},     {{7, 7}, {30, 40}, {7, 7}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ThreePointCentre(c[0], c[1], c[2]));
        EXPECT_FALSE(CircleThroughThree(c[0], c[1], c[2]));
        EXPECT_FALSE(ThreePointCircleLabels(c[0], c[1], c[2], 0.07, 60, 3, u"mm"));
        EXPECT_FALSE(ArcLabels(c[0], c[1], c[2], 0.07, 60, 3, u"mm"));
    }
    // The two centre routines differ here: only CircleThroughThree accepts these points.
    EXPECT_FALSE(ThreePointCentre({0, 0}, {40, 60}, {100, 0}));
    EXPECT_TRUE(CircleThroughThree({0, 0}, {40, 60}, {100, 0}));
    // Nearly collinear clicks far apart would put the centre beyond any picture.
    EXPECT_FALSE(CircleThroughThree({0, 0}, {2500, 1}, {4999, 2}));
    EXPECT_FALSE(ThreePointCentre({0, 0}, {2500, 1}, {4999, 2}));
    // Defined where the formulas are: P2 or P3 sharing P1's x.
    EXPECT_EQ(ThreePointCentre({0, 0}, {0, 100}, {100, 0}), QPoint(50, 50));
    EXPECT_EQ(ThreePointCentre({0, 0}, {100, 0}, {0, 100}), QPoint(50, 50));
    EXPECT_EQ(ThreePointCentre({100, 100}, {180, 60}, {260, 140}), QPoint(173, 148));
}

// From the same clicks CircleThroughThree gives centre (173,146) and radius 86, unlike
// ThreePointCentre's (173,148). turning records the order of the clicks, and sweeps in the two
// directions add up to 360°, so ArcLabels can choose the sweep through the middle click.
TEST(MeasureGeometry, ArcsBothWaysRound)
{
    const QPoint a(100, 100), b(180, 60), c(260, 140);
    const ArcCircle forward = CircleThroughThree(a, b, c).value();
    const ArcCircle backward = CircleThroughThree(c, b, a).value();
    EXPECT_EQ(forward.centre, QPoint(173, 146));
    EXPECT_EQ(forward.radius, 86.0);
    EXPECT_EQ(forward.turning, 0);
    EXPECT_EQ(backward.turning, 1);
    const double one = ArcSweep(a.x(), a.y(), 173, 146, c.x(), c.y());
    const double other = ArcSweep(c.x(), c.y(), 173, 146, a.x(), a.y());
    EXPECT_NEAR(one + other, 360.0, 1e-9);
    // Either way round the label measures the arc through the middle point.
    EXPECT_EQ(ArcLabels(a, b, c, 0.07, 60, 2, u"mm").value().labels[1],
              QString::fromUtf16(u"Angle:143.84\u00b0"));
    EXPECT_EQ(ArcLabels(c, b, a, 0.07, 60, 2, u"mm").value().labels[1],
              QString::fromUtf16(u"Angle:143.84\u00b0"));
}

// The foot is cut to integers: the exact foot (92.80, 46.15) becomes (92,46). On a vertical line
// the foot takes the point's y, and on a horizontal one the point's x.
TEST(MeasureGeometry, PerpendicularFootAndDiameterCentre)
{
    EXPECT_EQ(PerpendicularFoot({10, 20}, {200, 80}, {60, 150}), QPoint(92, 46));
    EXPECT_EQ(PerpendicularFoot({10, 20}, {10, 80}, {60, 150}), QPoint(10, 150));
    EXPECT_EQ(PerpendicularFoot({10, 20}, {90, 20}, {60, 150}), QPoint(60, 20));
    // Integer halving: (1+4)/2 = 2 and (1+6)/2 = 3.
    EXPECT_EQ(DiameterCentre({1, 1}, {4, 6}), QPoint(2, 3));
    EXPECT_EQ(DiameterCentre({-1, -1}, {-4, -6}), QPoint(-2, -3)); // toward zero
}

// Areas are whole pixel counts: the triangle whose exact area is 28.5 gives 28. Areas are filled
// by the even-odd rule, so the bow tie's two 100-pixel halves add to 200 instead of cancelling,
// and repeated points add nothing.
TEST(MeasureGeometry, PolygonPixelArea)
{
    struct Case {
        QList<QPoint> points;
        double pixels;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 100},                   // other way round
        {{{0, 0}, {7, 3}, {2, 9}}, 28},
        {{{0, 0}, {20, 20}, {20, 0}, {0, 20}}, 200},                   // bow tie
        {{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}, 1953},      // star: even-odd hole
        {{{20, 20}, {220, 35}, {180, 190}, {90, 120}, {30, 160}, {30, 160}, {30, 160}}, 22245},
        {{{5, 5}, {9, 5}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonPixelArea(c.points), c.pixels) << c.points.size() << " points";
    // The CMeasureItem overload reads the item's points.
    CMeasureItem item;
    item.points = cases[0].points;
    EXPECT_EQ(PolygonPixelArea(item), 100);
}

// The total adds the parsed label numbers (1.170 + 0.585 + 2.001 = 3.756) and prints them with the
// given decimals; a zero total or an empty list gives an empty string.
TEST(MeasureLabels, ChainTotal)
{
    EXPECT_EQ(ChainTotalLabel({QStringLiteral("1.170"), QStringLiteral("0.585"),
                               QStringLiteral("2.001")},
                              3, u"mm"),
              QStringLiteral("T:3.756mm"));
    EXPECT_EQ(ChainTotalLabel({QStringLiteral("0.00"), QStringLiteral("0.00")}, 2, u"mm"),
              QString());
    EXPECT_EQ(ChainTotalLabel({}, 2, u"mm"), QString());
}

TEST(MeasureGeometry, UnitScaleAndDivisor)
{
    // The scale is 0.02963 mm per unit times a size factor; an unknown spelling such as "MM" falls
    // back to mm, and mil uses 0.02963 / 0.0254 divided by zoom.
    EXPECT_DOUBLE_EQ(UnitScale(u"mm", 1.0, 2560, 1920), 0.02963 * 0.594174);
    EXPECT_DOUBLE_EQ(UnitScale(u"MM", 1.0, 640, 480), 0.02963 * 2.368333); // unknown: "mm"
    EXPECT_DOUBLE_EQ(UnitScale(u"mil", 0.5, 1280, 960), 1.1665354330708662 / 0.5 * 1.190432);
    // The divisor is the stored value unless the flag is set or the value is 0, in which case it
    // is 60; MeasuredLength is 300 * 0.07 * 10 / 60 = 3.5.
    EXPECT_EQ(MeasureDivisor(1180.3, false, 60), 1180.3);
    EXPECT_EQ(MeasureDivisor(1180.3, true, 60), 60);
    EXPECT_EQ(MeasureDivisor(0, false, 60), 60);
    EXPECT_DOUBLE_EQ(MeasuredLength(300, 0.07, 60), 3.5);
}

} // namespace

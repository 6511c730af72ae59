/*
 * Converts between a LogFontW record and a QFont in both directions, and builds a bold fixed-pitch
 * font. A global test environment creates a QGuiApplication once before all tests and destroys it
 * after them. The tests cover a full round trip, zero and extreme records, and family names longer
 * than the record's face name field.
 */
#include "settings/log_font_qt.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QFont and QFontInfo need a running QGuiApplication, so one is created for the whole test
// program.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // QGuiApplication keeps references to argc and argv, so they are members that live as long as
    // the application object.
    int m_argc = 1;
    char m_name[16] = "log_font_qt";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

// gtest takes ownership of the environment; the variable exists only so that registration runs
// during static initialisation.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

TEST(LogFontQt, RecordToFontAndBack)
{
    LogFontW record;
    // A negative height is the character height, so -24 becomes pixel size 24 and round-trips back
    // to -24.
    record.lfHeight = -24;
    record.lfWeight = 700;
    record.lfItalic = 1;
    record.lfUnderline = 1;
    record.lfStrikeOut = 0;
    record.lfPitchAndFamily = 0x22; // variable pitch, Swiss
    record.SetFaceName(u"DejaVu Sans");

    const QFont font = FontFromLogFont(record);
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(font.styleHint(), QFont::SansSerif);

    const LogFontW back = LogFontFromFont(font);
    EXPECT_EQ(back.lfHeight, -24);
    EXPECT_EQ(back.lfWeight, 700);
    EXPECT_EQ(back.lfItalic, 1);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(back.lfStrikeOut, 0);
    EXPECT_EQ(back.lfPitchAndFamily, 0x22);
    EXPECT_EQ(back.FaceName(), u"DejaVu Sans");
}

TEST(LogFontQt, OddRecordsGiveUsableFonts)
{
    LogFontW zero;
    const QFont fromZero = FontFromLogFont(zero);
    EXPECT_EQ(fromZero.weight(), QFont::Normal);
    EXPECT_FALSE(fromZero.italic());

    LogFontW huge;
    // Extreme height, width and weight must still give a pixel size between 1 and 2000.
    huge.lfHeight = std::numeric_limits<int32_t>::min();
    huge.lfWidth = std::numeric_limits<int32_t>::max();
    huge.lfWeight = 5000;
    for (char16_t& unit : huge.lfFaceName)
        unit = u'x'; // no terminator
    const QFont fromHuge = FontFromLogFont(huge);
    EXPECT_GT(fromHuge.pixelSize(), 0);
    EXPECT_LE(fromHuge.pixelSize(), 2000);
    EXPECT_EQ(fromHuge.family(), QString(32, QLatin1Char('x')));

    // A positive height is the cell height: the character height comes out no larger.
    LogFontW cell;
    cell.lfHeight = 30;
    const QFont fromCell = FontFromLogFont(cell);
    EXPECT_GT(fromCell.pixelSize(), 0);
    EXPECT_LE(fromCell.pixelSize(), 30);
}

TEST(LogFontQt, LongFamilyNamesAreCutToTheField)
{
    QFont font;
    font.setFamily(QString(40, QLatin1Char('f')));
    font.setPixelSize(12);
    const LogFontW record = LogFontFromFont(font);
    // A 40-character family is cut to 31 units so that index 31 can hold the terminator.
    EXPECT_EQ(record.FaceName().size(), 31u);
    EXPECT_EQ(record.lfFaceName[31], u'\0');
    EXPECT_EQ(record.lfHeight, -12);
}

TEST(LogFontQt, BoldFontIsFixedPitchAtTheGivenSize)
{
    // Only the second argument, 18, is checked here, as the pixel size.
    const QFont bold = CreateBoldFont(10, 18);
    EXPECT_EQ(bold.pixelSize(), 18);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_FALSE(bold.italic());
    EXPECT_TRUE(bold.fixedPitch());
    // QFontInfo checks the font that actually resolved, not just the weight that was requested.
    EXPECT_TRUE(QFontInfo(bold).bold());
}

} // namespace

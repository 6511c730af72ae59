/*
 * Checks how a primary and sub-language number become a language file name, how a locale string
 * becomes a primary number, and how the startup choice falls back to the system language.
 * LanguageFileName is checked directly. ChooseLanguageFile and ChooseStartupLanguageFile are
 * judged by the global g_langFile they set and by the help path they return through a reference.
 * The SystemLanguage fixture saves LC_ALL, LC_MESSAGES and LANG before each test and restores them
 * afterwards, so locale lookups see only what a test sets. Tests that write g_langFile clear it
 * when they finish.
 */
#include "settings/language_choice.h"
#include "settings/text_lookup.h"

#include <gtest/gtest.h>

namespace {

// One expected mapping: the primary and sub-language numbers and the file name they must select.
struct FileCase {
    uint32_t primary;
    uint32_t sub;
    const char* file;
};

// Rows cover each mapped language, Chinese sub-languages 0 to 3, and unmapped primaries that fall
// back to English1252.ini. For 0x412, keeping the low ten bits leaves 0x12, which is 18, so the
// Korean file is expected.
const FileCase kFileTable[] = {
    {1, 0, "Arabic1256.ini"},      {4, 1, "Chinese950.ini"},      {4, 2, "Chinese936.ini"},
    {4, 0, "Chinese936.ini"},      {4, 3, "Chinese936.ini"},      {6, 0, "Danish1252.ini"},
    {7, 0, "German1252.ini"},      {9, 0, "English1252.ini"},     {10, 0, "Spanish1252.ini"},
    {11, 0, "Finnish1252.ini"},    {12, 0, "French1252.ini"},     {13, 0, "Hebrew1255.ini"},
    {16, 0, "Italian1252.ini"},    {17, 0, "Japanese932.ini"},    {18, 0, "Korean949.ini"},
    {19, 0, "Dutch1252.ini"},      {20, 0, "Norwegian1252.ini"},  {21, 0, "Polish1250.ini"},
    {22, 0, "Portuguese1252.ini"}, {25, 0, "Russian1251.ini"},    {29, 0, "Swedish1252.ini"},
    {30, 0, "Thai874.ini"},        {31, 0, "Turkish1254.ini"},    {42, 0, "Vietnamese1258.ini"},
    {0, 0, "English1252.ini"},     {2, 0, "English1252.ini"},     {8, 0, "English1252.ini"},
    {43, 0, "English1252.ini"},    {1023, 0, "English1252.ini"},
    {0x412, 0, "Korean949.ini"},   // only the low ten bits count
    {7, 5, "German1252.ini"},      // the sub-language matters for Chinese only
};

TEST(LanguageChoice, FileTable)
{
    // Each row is checked twice: once through the pure name function, and once through the chooser
    // that prefixes the base directory and writes g_langFile.
    for (const FileCase& c : kFileTable) {
        // Tags failures with "primary/sub", for example "4/1", because the loop otherwise gives no
        // hint which row failed.
        SCOPED_TRACE(std::to_string(c.primary) + "/" + std::to_string(c.sub));
        EXPECT_EQ(LanguageFileName(c.primary, c.sub), QString::fromLatin1(c.file));
        QString help;
        // The base directory has no trailing slash; the expectation below shows that the chooser
        // inserts one.
        ChooseLanguageFile(QStringLiteral("/opt/lensora"), c.primary, c.sub, help);
        EXPECT_EQ(g_langFile, QStringLiteral("/opt/lensora/") + QString::fromLatin1(c.file));
        // The help path is the same English file for every row in this table.
        EXPECT_EQ(help, QStringLiteral("/opt/lensora/HELP-EN.CHM"));
    }
    // g_langFile is global, so it is cleared to keep later tests from seeing this test's last
    // choice.
    g_langFile.clear();
}

TEST(LanguageChoice, LanguageCommandsPickTheirFiles)
{
    // Language numbers that the language commands select, each paired with the file it must
    // produce.
    const FileCase commands[] = {
        {9, 0, "English1252.ini"},  {17, 0, "Japanese932.ini"}, {4, 2, "Chinese936.ini"},
        {4, 1, "Chinese950.ini"},   {18, 0, "Korean949.ini"},   {25, 0, "Russian1251.ini"},
        {10, 0, "Spanish1252.ini"},
    };
    for (const FileCase& c : commands)
        EXPECT_EQ(LanguageFileName(c.primary, c.sub), QString::fromLatin1(c.file));
}

// Only the language code before "_" decides, and its case is ignored: "DE_de" gives 7, the same as
// "de_CH.UTF-8@euro". Territory, codeset and modifier play no part. "iw" and "he" both give 13,
// and "nb", "nn" and "no" all give 20. "C", "POSIX", empty text, unknown codes and a missing
// language part ("_DE") fall back to 9.
TEST(LanguageChoice, LocaleTable)
{
    struct Case {
        const char* locale;
        uint32_t primary;
    };
    const Case cases[] = {
        {"ar_EG.UTF-8", 1},  {"zh_CN.UTF-8", 4}, {"zh_TW.UTF-8", 4}, {"zh_HK", 4},
        {"da_DK", 6},        {"de_DE.UTF-8", 7}, {"de_CH.UTF-8@euro", 7}, {"de", 7},
        {"en_US.UTF-8", 9},  {"es_ES.UTF-8", 10}, {"fi_FI", 11},    {"fr_FR.UTF-8", 12},
        {"he_IL.UTF-8", 13}, {"iw_IL", 13},      {"it_IT", 16},     {"ja_JP.UTF-8", 17},
        {"ja_JP.eucJP", 17}, {"ko_KR.UTF-8", 18}, {"nl_NL", 19},    {"nb_NO.UTF-8", 20},
        {"nn_NO", 20},       {"no_NO", 20},      {"pl_PL.UTF-8", 21}, {"pt_BR.UTF-8", 22},
        {"pt_PT", 22},       {"ru_RU.UTF-8", 25}, {"sv_SE.UTF-8", 29}, {"th_TH.UTF-8", 30},
        {"tr_TR.UTF-8", 31}, {"vi_VN", 42},      {"el_GR.UTF-8", 8}, {"uk_UA.UTF-8", 34},
        {"fil_PH", 100},     {"DE_de", 7},       {"C", 9},          {"C.UTF-8", 9},
        {"POSIX", 9},        {"", 9},            {"xx_YY", 9},      {"_DE", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrimaryLanguageFromLocale(QString::fromLatin1(c.locale)), c.primary) << c.locale;
}

// Fixture that snapshots the three locale variables before each test and puts them back
// afterwards.
class SystemLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // qgetenv returns a null QByteArray for an unset variable, which lets TearDown tell an
        // unset variable from one set to an empty string.
        for (const char* name : kNames)
            m_saved.push_back(qgetenv(name));
    }
    void TearDown() override
    {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            // A variable that was unset before the test is unset again, rather than left as an
            // empty string.
            if (m_saved[i].isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], m_saved[i]);
        }
        g_langFile.clear();
    }
    // A nullptr unsets a variable; any other pointer, including "", sets it.
    static void Set(const char* lcAll, const char* lcMessages, const char* lang)
    {
        // The order must match kNames, since both arrays are indexed by i.
        const char* values[] = {lcAll, lcMessages, lang};
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (values[i] == nullptr)
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], values[i]);
        }
    }

    // The lookup order, from highest priority to lowest.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<QByteArray> m_saved;
};

TEST_F(SystemLanguage, FirstNonEmptyOfLcAllLcMessagesLang)
{
    Set(nullptr, nullptr, "de_DE.UTF-8");
    EXPECT_EQ(SystemPrimaryLanguage(), 7u);
    Set(nullptr, "ja_JP.UTF-8", "de_DE.UTF-8");
    EXPECT_EQ(SystemPrimaryLanguage(), 17u);
    Set("ko_KR.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8");
    EXPECT_EQ(SystemPrimaryLanguage(), 18u);
    // Empty strings count as absent: the empty LC_ALL and LC_MESSAGES are skipped, and LANG
    // decides.
    Set("", "", "ru_RU.UTF-8");
    EXPECT_EQ(SystemPrimaryLanguage(), 25u);
    // With all three unset the result is 9, the same as for the "C" locale.
    Set(nullptr, nullptr, nullptr);
    EXPECT_EQ(SystemPrimaryLanguage(), 9u);
}

TEST_F(SystemLanguage, StartUpChoice)
{
    QString help;
    // A first start on a German system.
    Set(nullptr, nullptr, "de_DE.UTF-8");
    // A stored primary of 0 makes the chooser take the language from the environment, which here
    // is German (7).
    ChooseStartupLanguageFile(QStringLiteral("/m"), 0, 0, help);
    EXPECT_EQ(g_langFile, QStringLiteral("/m/German1252.ini"));
    // On a Traditional Chinese system the sub-language is not consulted at a first start.
    Set(nullptr, nullptr, "zh_TW.UTF-8");
    // zh_TW gives primary 4. The stored sub 1 would have selected Chinese950.ini, yet the result
    // matches the 4/0 row of the table.
    ChooseStartupLanguageFile(QStringLiteral("/m"), 0, 1, help);
    EXPECT_EQ(g_langFile, QStringLiteral("/m/Chinese936.ini"));
    // A stored choice wins over the system language.
    ChooseStartupLanguageFile(QStringLiteral("/m"), 18, 0, help);
    EXPECT_EQ(g_langFile, QStringLiteral("/m/Korean949.ini"));
    // Once primary 4 is stored, the stored sub-language 1 is honoured and gives Chinese950.ini,
    // unlike the first-start case above.
    ChooseStartupLanguageFile(QStringLiteral("/m"), 4, 1, help);
    EXPECT_EQ(g_langFile, QStringLiteral("/m/Chinese950.ini"));
    EXPECT_EQ(help, QStringLiteral("/m/HELP-EN.CHM"));
}

} // namespace

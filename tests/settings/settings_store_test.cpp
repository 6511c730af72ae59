/*
 * Tests the settings store functions and the label font file directly, without the dialog. Each
 * test points the store and font paths into its own temporary directory, resets g_settings, and
 * calls EnsureSettingsKey, the Read and Write functions, SaveLabelFont or ReadLabelFont, then
 * checks the file text, the parsed values or the record in memory. The cases cover the exact
 * first-start layout, limits applied to numbers when they are read, values of the wrong type or
 * size being ignored, damaged, unreadable or linked stores, the hex-and-checksum label font line,
 * and writes failing on a full disk without damaging either file.
 */
#include "settings/log_font_record.h"
#include "settings/measure_settings.h"
#include "settings/registry_store.h"
#include "settings/settings_store.h"
#include "tests/settings/settings_test_files.h"
#include "tests/support/small_tmpfs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kUnits = QStringLiteral("SOFTWARE\\Brevantix\\Units");

// m_dir is a member, so each test's directory exists before SetUp and is removed after TearDown,
// once the paths have been cleared.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_storePath = m_dir.filePath(QStringLiteral("registry.ini"));
        m_fontPath = m_dir.filePath(QStringLiteral("Measurefont.ini"));
        SetSettingsStorePath(m_storePath);
        SetLabelFontPath(m_fontPath);
        g_settings = MeasureSettings{};
    }
    void TearDown() override
    {
        SetSettingsStorePath(QString());
        SetLabelFontPath(QString());
        g_settings = MeasureSettings{};
    }

    CRegistryStore Stored() const
    {
        // A parse failure is recorded but an empty store is returned, so the test goes on and
        // reports its own mismatches.
        std::optional<CRegistryStore> store = CRegistryStore::FromText(ReadAll(m_storePath));
        EXPECT_TRUE(store.has_value());
        return store.value_or(CRegistryStore{});
    }
    QByteArray StoredBytes(const QString& key, const QString& name) const
    {
        const CRegistryStore store = Stored();
        const RegistryValue* value = store.FindValue(key, name);
        // The "<missing>" marker never equals real value bytes, so a compare fails with a readable
        // value.
        return value != nullptr ? value->data : QByteArray("<missing>");
    }
    // Replaces the stored "unit" value by raw bytes of the given type.
    void PutUnit(uint32_t type, const QByteArray& data)
    {
        CRegistryStore store = Stored();
        ASSERT_TRUE(store.SetValue(kUnits, QStringLiteral("unit"), type, data));
        ASSERT_TRUE(WriteAll(m_storePath, store.ToText()));
    }

    QTemporaryDir m_dir;
    QString m_storePath;
    QString m_fontPath;
};

TEST_F(SettingsStore, FirstStartWritesTheElevenValuesInOrder)
{
    EnsureSettingsKey();
    // Three subkeys in fixed order with six, three and two values, eleven in all; fontsize
    // 00000013 is 19, and "unit" is sz(6): "mm" with its terminator is three UTF-16 units.
    const QByteArray expected =
        "; Lensora Pro settings: the keys and values kept under HKEY_CURRENT_USER.\n"
        "; Values: \"name\"=dword:XXXXXXXX | \"name\"=sz(bytes):\"text\" | "
        "\"name\"=hex(type):bytes\n"
        "\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\font]\n"
        "\"fontcolor\"=dword:000000ff\n"
        "\"LineColor\"=dword:000000ff\n"
        "\"MeasureTxtColor\"=dword:000000ff\n"
        "\"fontsize\"=dword:00000013\n"
        "\"Linewidth\"=dword:00000002\n"
        "\"Linetype\"=dword:00000000\n"
        "\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\LanguageID]\n"
        "\"LanID\"=dword:00000000\n"
        "\"SubLanIDD\"=dword:00000000\n"
        "\"SWITCH\"=dword:00000001\n"
        "\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\Units]\n"
        "\"unit\"=sz(6):\"mm\"\n"
        "\"decimal\"=dword:00000003\n";
    EXPECT_EQ(ReadAll(m_storePath), expected);
    EXPECT_EQ(StoredBytes(kUnits, QStringLiteral("unit")), QByteArray("m\0m\0\0\0", 6));
    EXPECT_EQ(StoredBytes(kUnits, QStringLiteral("decimal")), QByteArray("\3\0\0\0", 4));
    // Only the store is created; the label font file is not.
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("registry.ini")});
    EXPECT_EQ(g_settings.fontSize, 19); // the record is not touched
}

TEST_F(SettingsStore, AnExistingProgramKeyIsNeverRepaired)
{
    // Only the program key header, with no subkey or value under it.
    const QByteArray partial = "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix]\n";
    ASSERT_TRUE(WriteAll(m_storePath, partial));
    EnsureSettingsKey();
    // EnsureSettingsKey writes only when the program key is missing, so the partial file is left
    // as it was.
    EXPECT_EQ(ReadAll(m_storePath), partial);

    // A subkey alone makes the program key exist as well.
    const QByteArray onlyFont = "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\font]\n"
                                "\"Linewidth\"=dword:00000004\n";
    ASSERT_TRUE(WriteAll(m_storePath, onlyFont));
    EnsureSettingsKey();
    EXPECT_EQ(ReadAll(m_storePath), onlyFont);
    // The width is then read from the partial file: 4.
    ReadLineWidth();
    EXPECT_EQ(g_settings.lineWidth, 4);
}

TEST_F(SettingsStore, ReadsAfterFirstStartGiveTheDefaults)
{
    EnsureSettingsKey();
    // Every value in memory is first set away from its default, so each read can be seen to
    // replace it.
    g_settings.lineWidth = 9;
    g_settings.lineType = 4;
    g_settings.lineColor = 1;
    g_settings.textColor = 2;
    g_settings.fontSize = 3;
    g_settings.decimals = 5;
    g_settings.SetUnit(u"inch");
    ReadLineWidth();
    ReadLineType();
    ReadLineColor();
    ReadTextColor();
    ReadFontSize();
    ReadUnitSettings();
    EXPECT_EQ(g_settings.lineWidth, 2);
    EXPECT_EQ(g_settings.lineType, 0);
    EXPECT_EQ(g_settings.lineColor, 255u);
    EXPECT_EQ(g_settings.textColor, 255u);
    EXPECT_EQ(g_settings.fontSize, 19);
    EXPECT_EQ(g_settings.decimals, 3);
    EXPECT_EQ(g_settings.UnitText(), u"mm");
    // Non-zero starting values show that ReadLanguage writes both out-parameters.
    uint32_t lang = 77;
    uint32_t sub = 77;
    ReadLanguage(lang, sub);
    EXPECT_EQ(lang, 0u);
    EXPECT_EQ(sub, 0u);
}

// Numbers in the store file are limited where they are read: a hand-edited or damaged file
// cannot make a pen, a label step or a label text overflow.
TEST_F(SettingsStore, StoredNumbersAreLimitedWhereRead)
{
    struct Case {
        uint32_t stored;
        int32_t width, fontSize, decimals;
    };
    const Case cases[] = {
        {0x7fffffff, kMaxPenWidth, kMaxFontSize, kMaxDecimals},
        {0xffffffff, 1, 0, 0},  // -1
        {0x80000000, 1, 0, 0},  // the most negative number
        {0, 1, 0, 0},
        {1001, kMaxPenWidth, 1001, kMaxDecimals},
        {7, 7, 7, 7},           // within the limits: as stored
    };
    for (const Case& c : cases) {
        // Eight lower-case hex digits, zero-padded, the form a dword takes in store text; 1001
        // gives "000003e9".
        const QByteArray number = QByteArray::number(c.stored, 16).rightJustified(8, '0');
        ASSERT_TRUE(WriteAll(m_storePath,
                             "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\font]\n"
                             "\"fontsize\"=dword:" + number + "\n"
                             "\"Linewidth\"=dword:" + number + "\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\Units]\n"
                             "\"decimal\"=dword:" + number + "\n"));
        // A reset for each row, so a value left by the previous row cannot pass for a read.
        g_settings = MeasureSettings{};
        ReadLineWidth();
        ReadFontSize();
        ReadUnitSettings();
        EXPECT_EQ(g_settings.lineWidth, c.width) << number.constData();
        EXPECT_EQ(g_settings.fontSize, c.fontSize) << number.constData();
        EXPECT_EQ(g_settings.decimals, c.decimals) << number.constData();
    }
}

TEST_F(SettingsStore, EveryWriteReadsBack)
{
    EnsureSettingsKey();
    g_settings.lineWidth = 1;
    // kPenDot is stored as 2, as the text check at the end shows.
    g_settings.lineType = kPenDot;
    g_settings.lineColor = 0x00FF8000;
    g_settings.textColor = 0x0000FF00;
    g_settings.decimals = 4;
    g_settings.SetUnit(u"mil");
    WriteLineWidth();
    WriteLineType();
    WriteLineColor();
    WriteTextColor();
    WriteUnitSettings();
    // Language 18 with sublanguage 0; sub starts at 5 below, so the read of 0 can be seen.
    WriteLanguage(18, 0);

    g_settings = MeasureSettings{};
    ReadLineWidth();
    ReadLineType();
    ReadLineColor();
    ReadTextColor();
    ReadUnitSettings();
    EXPECT_EQ(g_settings.lineWidth, 1);
    EXPECT_EQ(g_settings.lineType, kPenDot);
    EXPECT_EQ(g_settings.lineColor, 0x00FF8000u);
    EXPECT_EQ(g_settings.textColor, 0x0000FF00u);
    EXPECT_EQ(g_settings.decimals, 4);
    EXPECT_EQ(g_settings.UnitText(), u"mil");
    uint32_t lang = 0;
    uint32_t sub = 5;
    ReadLanguage(lang, sub);
    EXPECT_EQ(lang, 18u);
    EXPECT_EQ(sub, 0u);
    // Values keep their first-start places.
    EXPECT_NE(ReadAll(m_storePath).indexOf("\"Linewidth\"=dword:00000001\n\"Linetype\"=dword:00000002\n"),
              -1);
}

TEST_F(SettingsStore, UnitWritesStoreTwelveBytes)
{
    EnsureSettingsKey();
    g_settings.SetUnit(u"cm");
    // "cm" takes 4 bytes, the terminator 2 and padding 6, giving 12.
    WriteUnitSettings();
    EXPECT_EQ(StoredBytes(kUnits, QStringLiteral("unit")),
              QByteArray("c\0m\0\0\0\0\0\0\0\0\0", 12));
    // sz(12) in the text gives the stored byte count, padding included.
    EXPECT_NE(ReadAll(m_storePath).indexOf("\"unit\"=sz(12):\"cm\"\n"), -1);

    g_settings.SetUnit(u"inch");
    WriteUnitSettings();
    EXPECT_EQ(StoredBytes(kUnits, QStringLiteral("unit")),
              QByteArray("i\0n\0c\0h\0\0\0\0\0", 12));

    // A text longer than five units is stored whole, terminated, never cut.
    g_settings.SetUnit(u"metres");
    // "metres" is six units, so 12 text bytes plus a 2-byte terminator, 14 in all.
    WriteUnitSettings();
    EXPECT_EQ(StoredBytes(kUnits, QStringLiteral("unit")), Utf16Le(QStringLiteral("metres"), false) + QByteArray(2, '\0'));
    // Memory is set to "mm" first, so the read can be seen to bring "metres" back.
    g_settings.SetUnit(u"mm");
    ReadUnitSettings();
    EXPECT_EQ(g_settings.UnitText(), u"metres");
}

TEST_F(SettingsStore, UnitValuesThatDoNotFitLeaveTheUnitAsItWas)
{
    EnsureSettingsKey();
    struct Case {
        const char* what;
        uint32_t type;
        QByteArray data;
        std::u16string expected;
    };
    // The lengths fall either side of the limit: 31 characters with a terminator are read, 32
    // without one are not.
    const QString forty(40, QLatin1Char('x'));
    const QString thirtyOne(31, QLatin1Char('y'));
    const QString thirtyTwo(32, QLatin1Char('z'));
    // Rows that leave "cm" in place were refused; the 31-character text, a short text lacking its
    // terminator and the empty text are taken.
    const Case cases[] = {
        {"40 characters", kRegSz, Utf16Le(forty, false) + QByteArray(2, '\0'), u"cm"},
        {"32 units without terminator", kRegSz, Utf16Le(thirtyTwo, false), u"cm"},
        {"31 characters fit", kRegSz, Utf16Le(thirtyOne, false) + QByteArray(2, '\0'),
         std::u16string(31, u'y')},
        {"no terminator, short", kRegSz, Utf16Le(QStringLiteral("mil"), false), u"mil"},
        {"a number is no text", kRegDword, QByteArray("m\0m\0", 4), u"cm"},
        {"empty text", kRegSz, QByteArray(2, '\0'), u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutUnit(c.type, c.data);
        g_settings.SetUnit(u"cm");
        // Set to 2 each time, so the first-start 3 being read again can be seen.
        g_settings.decimals = 2;
        ReadUnitSettings();
        EXPECT_EQ(g_settings.UnitText(), c.expected);
        EXPECT_EQ(g_settings.decimals, 3); // "decimal" is read all the same
    }
}

TEST_F(SettingsStore, NumbersOfAnotherTypeOrSizeAreIgnored)
{
    EnsureSettingsKey();
    CRegistryStore store = Stored();
    const QString font = QStringLiteral("SOFTWARE\\Brevantix\\font");
    // A dword of 2 bytes, a binary value of the right size and a dword of 5 bytes: each is
    // ignored, and memory keeps 7, 1 and 9.
    store.SetValue(font, QStringLiteral("Linewidth"), kRegDword, QByteArray("\5\0", 2));
    store.SetValue(font, QStringLiteral("Linetype"), kRegBinary, QByteArray("\3\0\0\0", 4));
    store.SetValue(font, QStringLiteral("LineColor"), kRegDword, QByteArray("\1\2\3\0\0", 5));
    ASSERT_TRUE(WriteAll(m_storePath, store.ToText()));
    g_settings.lineWidth = 7;
    g_settings.lineType = 1;
    g_settings.lineColor = 9;
    ReadLineWidth();
    ReadLineType();
    ReadLineColor();
    EXPECT_EQ(g_settings.lineWidth, 7);
    EXPECT_EQ(g_settings.lineType, 1);
    EXPECT_EQ(g_settings.lineColor, 9u);
}

TEST_F(SettingsStore, WithoutTheUnitsKeyReadsKeepMemoryAndWritesStoreNothing)
{
    EnsureSettingsKey();
    QByteArray text = ReadAll(m_storePath);
    // Cuts the text at the Units header, keeping the font and language keys and removing the whole
    // Units key.
    const qsizetype units = text.indexOf("[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\Units]");
    ASSERT_GT(units, 0);
    text.truncate(units);
    ASSERT_TRUE(WriteAll(m_storePath, text));

    g_settings.SetUnit(u"inch");
    g_settings.decimals = 5;
    ReadUnitSettings();
    EXPECT_EQ(g_settings.UnitText(), u"inch");
    EXPECT_EQ(g_settings.decimals, 5);

    // The write does not create the Units key, and EnsureSettingsKey finds the program key and
    // adds nothing, so the text stays identical.
    WriteUnitSettings();
    EnsureSettingsKey();
    EXPECT_EQ(ReadAll(m_storePath), text);

    // The other keys still work.
    g_settings.lineWidth = 3;
    WriteLineWidth();
    g_settings.lineWidth = 2;
    ReadLineWidth();
    EXPECT_EQ(g_settings.lineWidth, 3);
}

TEST_F(SettingsStore, WithoutAnyStoreNothingIsWrittenAndNothingChanges)
{
    // No EnsureSettingsKey here, so no store file exists.
    g_settings.lineWidth = 6;
    ReadLineWidth();
    WriteLineWidth();
    WriteLanguage(7, 0);
    // Out-parameters that are left unchanged show that the read found nothing.
    uint32_t lang = 3;
    uint32_t sub = 4;
    ReadLanguage(lang, sub);
    EXPECT_EQ(g_settings.lineWidth, 6);
    EXPECT_EQ(lang, 3u);
    EXPECT_EQ(sub, 4u);
    EXPECT_FALSE(QFileInfo::exists(m_storePath));
}

TEST_F(SettingsStore, ACorruptStoreIsMovedAsideAndCountsAsMissing)
{
    const QByteArray corrupt = "[HKEY_CURRENT_USER\\SOFTWARE\\Brevantix\\font]\n"
                               "\"Linewidth\"=dword:0000000\n"; // seven digits
    ASSERT_TRUE(WriteAll(m_storePath, corrupt));
    g_settings.lineWidth = 8;
    // The read moves the file aside under a "registry.ini.corrupt-" name with its bytes intact and
    // treats the store as missing, so width 8 is kept.
    ReadLineWidth();
    EXPECT_EQ(g_settings.lineWidth, 8);
    const QStringList files = FilesIn(m_dir.path());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("registry.ini.corrupt-")));
    EXPECT_EQ(ReadAll(m_dir.filePath(files[0])), corrupt);

    // The next start makes a fresh store beside the kept copy.
    EnsureSettingsKey();
    // The kept copy and the fresh store sit side by side.
    EXPECT_EQ(FilesIn(m_dir.path()).size(), 2);
    ReadLineWidth();
    EXPECT_EQ(g_settings.lineWidth, 2);
}

TEST_F(SettingsStore, AnUnreadableStoreIsMovedAsideNotOverwritten)
{
    // A folder cannot be read as the store, so EnsureSettingsKey renames it with a ".corrupt-"
    // name and writes a regular file in its place.
    ASSERT_TRUE(QDir().mkdir(m_storePath)); // a folder where the file should be
    EnsureSettingsKey();
    const QStringList names = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(QFileInfo(m_storePath).isFile());
    EXPECT_TRUE(names.filter(QStringLiteral(".corrupt-")).size() == 1);
}

TEST_F(SettingsStore, AStoreLinkedToAMissingFileIsWrittenThroughTheLink)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("kept")));
    const QString target = m_dir.filePath(QStringLiteral("kept/registry.ini"));
    struct Case {
        const char* what;
        QString link;
    } cases[] = {
        {"absolute", target},
        {"relative", QStringLiteral("kept/registry.ini")},
    };
    // Both the link and its target are removed first, so each case starts with a link to a file
    // that does not exist.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        QFile::remove(m_storePath);
        ASSERT_TRUE(QFile::link(c.link, m_storePath));
        g_settings.lineWidth = 8;
        ReadLineWidth(); // counts as missing: memory stays, nothing is moved aside
        EXPECT_EQ(g_settings.lineWidth, 8);
        // EnsureSettingsKey writes the target through the link and keeps the link in place.
        EXPECT_TRUE(EnsureSettingsKey());
        EXPECT_TRUE(QFileInfo(m_storePath).isSymLink());
        // symLinkTarget gives an absolute path, so the relative link compares equal to target as
        // well.
        EXPECT_EQ(QFileInfo(m_storePath).symLinkTarget(), target);
        EXPECT_TRUE(ReadAll(target).contains("\"Linewidth\"=dword:00000002\n"));
        EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("registry.ini")});
        ReadLineWidth();
        EXPECT_EQ(g_settings.lineWidth, 2);
    }
}

TEST_F(SettingsStore, DefaultPathsLieInTheUserConfigurationFolder)
{
    // Empty paths select the defaults, which lie in a fixed subfolder of XDG_CONFIG_HOME; the test
    // requires the runner to set that variable.
    SetSettingsStorePath(QString());
    SetLabelFontPath(QString());
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(SettingsStorePath(), config + QStringLiteral("/lensora/registry.ini"));
    EXPECT_EQ(LabelFontPath(), config + QStringLiteral("/lensora/Measurefont.ini"));
}

// Fills several fields with non-zero values, so a round trip checks more than the height and face.
LogFontW SampleFont(int32_t height)
{
    LogFontW font;
    font.lfHeight = height;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 1;
    font.lfPitchAndFamily = 0x22;
    font.SetFaceName(u"DejaVu Sans");
    return font;
}

TEST_F(SettingsStore, SavingALabelFontStoresItsSizeAndRecord)
{
    EnsureSettingsKey();
    g_settings.labelFont = SampleFont(-24);
    SaveLabelFont();
    // Height -24 gives font size 24, stored as the dword 18 00 00 00.
    EXPECT_EQ(g_settings.fontSize, 24);
    EXPECT_EQ(StoredBytes(QStringLiteral("SOFTWARE\\Brevantix\\font"), QStringLiteral("fontsize")),
              QByteArray("\x18\0\0\0", 4));

    const QByteArray file = ReadAll(m_fontPath);
    // The first eight digits are the height -24 in little-endian order (E8 FF FF FF), followed by
    // a width of 0.
    ASSERT_TRUE(file.startsWith("[FONT]\r\nLOGFONT=E8FFFFFF00000000"));
    ASSERT_TRUE(file.endsWith("\r\n"));
    // 16 is the length of the section line plus "LOGFONT=", and the 2 removed at the end are the
    // final CRLF, leaving 184 record digits plus 2 checksum digits.
    const QByteArray digits = file.mid(16, file.size() - 18);
    ASSERT_EQ(digits.size(), 186);
    EXPECT_EQ(digits, digits.toUpper());
    const std::array<uint8_t, kLogFontBytes> bytes = LogFontToBytes(g_settings.labelFont);
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    EXPECT_EQ(digits.right(2).toUInt(nullptr, 16), sum % 256);
    EXPECT_EQ(QByteArray::fromHex(digits.left(184)),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), 92));

    g_settings = MeasureSettings{};
    ReadLabelFont();
    ReadFontSize();
    EXPECT_EQ(g_settings.labelFont, SampleFont(-24));
    EXPECT_EQ(g_settings.fontSize, 24);

    // A positive height counts by its magnitude as well; the record is replaced in place.
    g_settings.labelFont = SampleFont(16);
    // The second save replaces the LOGFONT line instead of adding another.
    SaveLabelFont();
    EXPECT_EQ(g_settings.fontSize, 16);
    EXPECT_EQ(ReadAll(m_fontPath).count("LOGFONT"), 1);
}

TEST_F(SettingsStore, ExtremeHeightsDoNotOverflowTheFontSize)
{
    // -INT_MIN does not fit an int32, so the size is held at the largest int32.
    g_settings.labelFont = SampleFont(std::numeric_limits<int32_t>::min());
    SaveLabelFont();
    EXPECT_EQ(g_settings.fontSize, std::numeric_limits<int32_t>::max());
}

TEST_F(SettingsStore, AMalformedLabelFontEntryLeavesTheRecordZero)
{
    g_settings.labelFont = SampleFont(-24);
    SaveLabelFont();
    const QByteArray good = ReadAll(m_fontPath);
    // The digits start just after the first '='.
    const qsizetype start = good.indexOf('=') + 1;
    const QByteArray digits = good.mid(start, 186);

    QByteArray wrongChecksum = good;
    // Position start + 185 is the last checksum digit; flipping it between 0 and 1 changes the
    // checksum.
    wrongChecksum[start + 185] = digits[185] == '0' ? '1' : '0';
    QByteArray notHex = good;
    // Puts a non-hex letter among the first digits of the record.
    notHex[start + 4] = 'G';
    struct Case {
        const char* what;
        QByteArray contents;
    };
    const Case cases[] = {
        {"wrong checksum digit", wrongChecksum},
        {"one digit short", "[FONT]\r\nLOGFONT=" + digits.left(185) + "\r\n"},
        {"two digits more", "[FONT]\r\nLOGFONT=" + digits + "00\r\n"},
        {"not hexadecimal", notHex},
        {"other section", "[FONTS]\r\nLOGFONT=" + digits + "\r\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteAll(m_fontPath, c.contents));
        // Non-zero starting values show each bad file leaving an all-zero record, with fontSize
        // not touched.
        g_settings.labelFont = SampleFont(-30);
        g_settings.fontSize = 30;
        ReadLabelFont();
        EXPECT_EQ(g_settings.labelFont, LogFontW{});
        EXPECT_EQ(g_settings.fontSize, 30);
    }

    // Lower-case digits and a section and key in other cases are accepted.
    ASSERT_TRUE(WriteAll(m_fontPath, "[font]\nlogfont = " + digits.toLower() + "\n"));
    ReadLabelFont();
    EXPECT_EQ(g_settings.labelFont, SampleFont(-24));

    QFile::remove(m_fontPath);
    ReadLabelFont();
    // A missing file also gives the all-zero record.
    EXPECT_EQ(g_settings.labelFont, LogFontW{});
}

TEST_F(SettingsStore, AFullDiskFailsEveryWriteAndKeepsBothFilesWhole)
{
    // Mounts a small tmpfs; where mounting is impossible, the test is skipped with the reason.
    CSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const QString folder = QString::fromStdString(disk.Path().string());
    m_storePath = folder + QStringLiteral("/registry.ini");
    m_fontPath = folder + QStringLiteral("/Measurefont.ini");
    SetSettingsStorePath(m_storePath);
    SetLabelFontPath(m_fontPath);
    ASSERT_TRUE(EnsureSettingsKey());
    g_settings.labelFont = SampleFont(-24);
    ASSERT_TRUE(SaveLabelFont());
    const QByteArray store = ReadAll(m_storePath);
    const QByteArray font = ReadAll(m_fontPath);
    ASSERT_FALSE(store.isEmpty());
    ASSERT_FALSE(font.isEmpty());
    // Fills the remaining space, so every later write fails.
    ASSERT_TRUE(disk.Fill());

    g_settings.lineWidth = 7;
    g_settings.lineType = 2;
    g_settings.lineColor = 0x123456;
    g_settings.textColor = 0x654321;
    g_settings.decimals = 1;
    g_settings.labelFont = SampleFont(-40);
    struct Case {
        const char* what;
        // A plain function pointer; the language lambda captures nothing, so it converts to one.
        bool (*write)();
    } cases[] = {
        {"language", [] { return WriteLanguage(17, 1); }},
        {"line width", WriteLineWidth},
        {"line type", WriteLineType},
        {"line colour", WriteLineColor},
        {"text colour", WriteTextColor},
        {"units", WriteUnitSettings},
        {"label font", SaveLabelFont},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(ReadAll(m_storePath), store);
        EXPECT_EQ(ReadAll(m_fontPath), font);
        // Hidden files are listed as well, so any temporary file left by a failed write would show
        // up next to the filler.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("Measurefont.ini"), QStringLiteral("filler"),
                               QStringLiteral("registry.ini")}));
    }

    // Until the program ends, reads keep the choices that could not be stored.
    ReadLineWidth();
    ReadLineType();
    ReadUnitSettings();
    ReadLabelFont();
    EXPECT_EQ(g_settings.lineWidth, 7);
    EXPECT_EQ(g_settings.lineType, 2);
    EXPECT_EQ(g_settings.decimals, 1);
    EXPECT_EQ(g_settings.labelFont, SampleFont(-40));

    // The next start (which sets its paths afresh) still finds the settings the user made.
    SetSettingsStorePath(m_storePath);
    SetLabelFontPath(m_fontPath);
    g_settings = MeasureSettings{};
    ReadLineWidth();
    ReadLabelFont();
    EXPECT_EQ(g_settings.lineWidth, 2);
    EXPECT_EQ(g_settings.labelFont, SampleFont(-24));

    disk.Unfill();
    // Once space is freed, writes succeed again.
    EXPECT_TRUE(WriteLanguage(17, 1));
    uint32_t language = 0, sub = 0;
    ReadLanguage(language, sub);
    EXPECT_EQ(language, 17u);
}

TEST_F(SettingsStore, LastCameraIsATextOfTheProgramKey)
{
    // Nothing is stored before the first start or before the first live view.
    EXPECT_EQ(ReadLastCamera(), QString());
    // Without a program key the write returns true, yet nothing is stored.
    EXPECT_TRUE(WriteLastCamera(QStringLiteral("/dev/video0")));
    EXPECT_EQ(ReadLastCamera(), QString()) << "no program key yet: nothing is stored";
    ASSERT_TRUE(EnsureSettingsKey());
    EXPECT_EQ(ReadLastCamera(), QString());

    // Quotes, a backslash and a non-ASCII letter must survive the store's text form.
    const QString id = QStringLiteral("Mikroskop \"Über\" 2\\0");
    EXPECT_TRUE(WriteLastCamera(id));
    EXPECT_EQ(ReadLastCamera(), id);
    EXPECT_EQ(StoredBytes(QStringLiteral("SOFTWARE\\Brevantix"), QStringLiteral("LastCamera")),
              QByteArray(reinterpret_cast<const char*>(id.utf16()), id.size() * 2)
                  + QByteArray(2, '\0'));
    EXPECT_TRUE(WriteLastCamera(QStringLiteral("usb-2")));
    EXPECT_EQ(ReadLastCamera(), QStringLiteral("usb-2"));
    // The other values are untouched.
    uint32_t language = 99, sub = 99;
    ReadLanguage(language, sub);
    EXPECT_EQ(language, 0u);

    // A value of another type reads as none.
    CRegistryStore store = Stored();
    // A dword under the same name reads as no camera.
    ASSERT_TRUE(store.SetValue(QStringLiteral("SOFTWARE\\Brevantix"), QStringLiteral("LastCamera"),
                               kRegDword, QByteArray(4, '\1')));
    ASSERT_TRUE(WriteAll(m_storePath, store.ToText()));
    EXPECT_EQ(ReadLastCamera(), QString());
}

TEST(LogFontRecord, LittleEndianFieldsBackToBack)
{
    LogFontW font;
    // Chosen so that each field's byte order shows: width 0x01020304 gives 04 03 02 01, escapement
    // 900 gives 84 03, weight 400 gives 90 01.
    font.lfHeight = -24;
    font.lfWidth = 0x01020304;
    font.lfEscapement = 900;
    font.lfWeight = 400;
    font.lfUnderline = 1;
    font.lfQuality = 4;
    font.SetFaceName(u"Ab\u00e9");
    const std::array<uint8_t, kLogFontBytes> bytes = LogFontToBytes(font);
    // No padding between fields: height at 0, width at 4, escapement at 8, weight at 16, underline
    // at 21, quality at 26, and the UTF-16LE face from 28, where é is E9 00.
    const uint8_t head[] = {0xE8, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0x84, 3, 0, 0, 0, 0, 0, 0,
                            0x90, 1, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0, 'A', 0, 'b', 0, 0xE9, 0, 0, 0};
    for (size_t i = 0; i < sizeof head; ++i)
        EXPECT_EQ(bytes[i], head[i]) << "byte " << i;
    EXPECT_EQ(LogFontFromBytes(bytes), font);

    // A face name of 32 units without terminator stays within its field.
    std::array<uint8_t, kLogFontBytes> full = bytes;
    // Sets every one of the 32 face units from byte 28 to byte 91 to 'x', leaving no terminator.
    for (size_t i = 28; i < kLogFontBytes; i += 2)
        full[i] = 'x';
    // Reading stops at the field's end, giving exactly 32 units.
    EXPECT_EQ(LogFontFromBytes(full).FaceName(), std::u16string(32, u'x'));
}

} // namespace

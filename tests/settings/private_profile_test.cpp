/*
 * Tests the INI-style profile layer at three levels. The first is pure text edits on a QString:
 * setting, finding and validating entries. The second is the hex encoding of byte structs with a
 * trailing checksum. The third is file writes that keep the file's text encoding and line endings,
 * move an undecodable file aside, and refuse bad entries without touching the file. Code page
 * numbers are read only from digits just before the extension at the end of a file name. File
 * tests work in a fresh QTemporaryDir created by the fixture for each test.
 */
#include "settings/ini_decoder.h"
#include "settings/private_profile.h"
#include "settings/profile_struct.h"
#include "settings/profile_text.h"
#include "tests/settings/settings_test_files.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ProfileText, EditsFollowThePrivateProfileRules)
{
    // One edit case: the text before, the entry to set, and the exact text expected after.
    struct Case {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // Sections and keys match without regard to case or surrounding spaces. A replaced line
    // becomes key=value and keeps the file's spelling of the key. A new key goes after the
    // section's last entry, before any blank line. A lone CR does not end a line, so a CRLF is
    // added after it.
    const Case cases[] = {
        {"new file", "", "FONT", "LOGFONT", "AB", "[FONT]\r\nLOGFONT=AB\r\n"},
        {"key replaced in place, its spelling kept", "[a]\nx=1\n\n[Font]\n  logfont = old \nz=2\n",
         "FONT", "LOGFONT", "new", "[a]\nx=1\n\n[Font]\nlogfont=new\nz=2\n"},
        {"first of two keys replaced", "[s]\r\nk=1\r\nk=2\r\n", "s", "K", "3",
         "[s]\r\nk=3\r\nk=2\r\n"},
        {"key added after the section's last entry", "[FONT]\nother=2\n\n[b]\ny=3\n", "FONT",
         "LOGFONT", "v", "[FONT]\nother=2\nLOGFONT=v\n\n[b]\ny=3\n"},
        {"key added to an empty last section", "[b]\ny=3\n[FONT]", "font", "k", "v",
         "[b]\ny=3\n[FONT]\nk=v\n"},
        {"section appended", "[a]\nx=1", "FONT", "k", "v", "[a]\nx=1\n[FONT]\nk=v\n"},
        {"comment lines are no keys", "[s]\r\n;k=1\r\n", "s", "k", "2", "[s]\r\n;k=1\r\nk=2\r\n"},
        {"keys outside the section are not touched", "k=0\n[s]\n[t]\nk=1\n", "s", "k", "2",
         "k=0\n[s]\nk=2\n[t]\nk=1\n"},
        {"lone CR at the end", "[s]\r", "s", "k", "v", "[s]\r\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = QString::fromUtf8(c.before);
        // The newline comes from the text before the edit, so inserted lines match the file's
        // endings; an empty text gets CRLF.
        const QString after =
            SetProfileValue(before, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                            QString::fromUtf8(c.value), ProfileNewline(before));
        EXPECT_EQ(after.toStdString(), std::string(c.after));
        // Reading each edit back also shows that the first matching key in the section is the one
        // found, as the "first of two keys" case needs.
        EXPECT_EQ(FindProfileValue(after, QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value));
    }
}

// Refused entries: a key containing "=", a section containing "]", CR or LF anywhere, a blank
// section, an empty key, and a key starting with ";" or "[". A value may still contain "=" and
// ";".
TEST(ProfileText, EntriesThatWouldBreakTheFileAreRefused)
{
    EXPECT_TRUE(IsWritableProfileEntry(u"FONT", u"LOGFONT", u"value with = and ; inside"));
    EXPECT_FALSE(IsWritableProfileEntry(u"FONT", u"LOG=FONT", u"v"));
    EXPECT_FALSE(IsWritableProfileEntry(u"FO]NT", u"k", u"v"));
    EXPECT_FALSE(IsWritableProfileEntry(u"FONT", u"k", u"two\nlines"));
    EXPECT_FALSE(IsWritableProfileEntry(u"FONT", u"k\r", u"v"));
    EXPECT_FALSE(IsWritableProfileEntry(u"  ", u"k", u"v"));
    EXPECT_FALSE(IsWritableProfileEntry(u"FONT", u"", u"v"));
    EXPECT_FALSE(IsWritableProfileEntry(u"FONT", u";k", u"v"));
    EXPECT_FALSE(IsWritableProfileEntry(u"FONT", u"[k", u"v"));
}

TEST(ProfileStruct, HexDigitsAndChecksum)
{
    // Each byte is written as two uppercase hex digits, followed by one checksum byte. For E8 FF
    // 00 1A the sum is 0x201, whose low byte gives "01". An empty span gives "00".
    const std::array<uint8_t, 4> bytes = {0xE8, 0xFF, 0x00, 0x1A};
    EXPECT_EQ(EncodeProfileStruct(bytes), QStringLiteral("E8FF001A01"));
    EXPECT_EQ(EncodeProfileStruct(std::span<const uint8_t>()), QStringLiteral("00"));

    struct Case {
        const char* text;
        bool accepted;
    };
    // Lowercase hex is accepted. A wrong checksum, a missing digit, an extra byte, a space, and
    // empty text are all rejected, so the length must exactly fit the output.
    for (const Case& c : {Case{"E8FF001A01", true}, Case{"e8ff001a01", true},
                          Case{"E8FF001A02", false}, Case{"E8FF001A0", false},
                          Case{"E8FF001A0100", false}, Case{"E8FF0 1A01", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.text);
        // The output is pre-filled so that a rejected decode can be seen to leave it unchanged.
        std::array<uint8_t, 4> out = {1, 2, 3, 4};
        EXPECT_EQ(DecodeProfileStruct(QString::fromLatin1(c.text), out), c.accepted);
        const std::array<uint8_t, 4> untouched = {1, 2, 3, 4};
        EXPECT_EQ(out, c.accepted ? bytes : untouched);
    }
}

class ProfileFile : public ::testing::Test {
protected:
    // Paths inside a directory that is removed when the fixture is destroyed.
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(ProfileFile, WritingKeepsTheFileEncoding)
{
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
    };
    // UTF-16LE with BOM, UTF-8 with BOM and UTF-16BE with BOM each stay in their encoding. In the
    // big-endian case the section is "F", not "FONT", so a new [FONT] section is appended with the
    // file's LF ending.
    const Case cases[] = {
        {"UTF-16 little-endian", Utf16Le(QStringLiteral("[FONT]\r\nk=\u00e9\r\n"), true),
         Utf16Le(QStringLiteral("[FONT]\r\nk=\u00e9\r\nLOGFONT=v\r\n"), true)},
        {"UTF-8 with mark", "\xEF\xBB\xBF[FONT]\nk=\xC3\xA9\n",
         "\xEF\xBB\xBF[FONT]\nk=\xC3\xA9\nLOGFONT=v\n"},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\0[\0F\0]\0\n", 10),
         QByteArray("\xFE\xFF\0[\0F\0]\0\n\0[\0F\0O\0N\0T\0]\0\n\0L\0O\0G\0F\0O\0N\0T\0=\0v\0\n", 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is reused; WriteAll replaces the content on each pass.
        const QString path = Path("Measurefont.ini");
        ASSERT_TRUE(WriteAll(path, c.before));
        EXPECT_TRUE(WriteProfileString(path, u"FONT", u"LOGFONT", u"v"));
        EXPECT_EQ(ReadAll(path), c.after);
    }
}

TEST_F(ProfileFile, AnUndecodableFileIsMovedAsideBeforeWriting)
{
    const QString path = Path("Measurefont.ini");
    const QByteArray garbage("\x80\xFF\x00[FONT]", 9);
    ASSERT_TRUE(WriteAll(path, garbage));
    // An undecodable file yields no value rather than a guessed one.
    EXPECT_FALSE(ReadProfileValue(path, u"FONT", u"LOGFONT").has_value());
    EXPECT_TRUE(WriteProfileString(path, u"FONT", u"LOGFONT", u"v"));
    // The rewritten file starts fresh, with CRLF lines.
    EXPECT_EQ(ReadAll(path), QByteArray("[FONT]\r\nLOGFONT=v\r\n"));
    const QStringList files = FilesIn(m_dir.path());
    // Exactly two files remain: the rewritten profile and a backup whose bytes equal the original.
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("Measurefont.ini.corrupt-")));
    EXPECT_EQ(ReadAll(m_dir.filePath(files[1])), garbage);
}

TEST_F(ProfileFile, RefusedOrFailedWritesLeaveTheFileAsItWas)
{
    const QString path = Path("CalibrationIni.ini");
    ASSERT_TRUE(WriteAll(path, "[s]\nk=1\n"));
    // Bad entries are refused before anything is written, so the content below is unchanged.
    EXPECT_FALSE(WriteProfileString(path, u"s", u"k", u"two\r\nlines"));
    EXPECT_FALSE(WriteProfileString(path, u"s", u"a=b", u"v"));
    EXPECT_EQ(ReadAll(path), QByteArray("[s]\nk=1\n"));
    // A missing directory and an empty path both make the write fail.
    EXPECT_FALSE(WriteProfileString(Path("missing/x.ini"), u"s", u"k", u"v"));
    EXPECT_FALSE(WriteProfileString(QString(), u"s", u"k", u"v"));
}

TEST_F(ProfileFile, StructsRoundTripThroughTheFile)
{
    const QString path = Path("Measurefont.ini");
    std::array<uint8_t, 92> bytes{};
    // i*37 taken modulo 256 spreads the bytes over the whole range; for example, i = 7 gives 259,
    // which is stored as 3.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37);
    ASSERT_TRUE(WriteProfileStruct(path, u"FONT", u"LOGFONT", bytes));
    std::array<uint8_t, 92> back{};
    // Section and key are matched without regard to case, so lowercase names find the entry
    // written in uppercase.
    EXPECT_TRUE(ReadProfileStruct(path, u"font", u"logfont", back));
    EXPECT_EQ(back, bytes);
    std::array<uint8_t, 91> shorter{};
    // A buffer one byte shorter than the stored data is rejected.
    EXPECT_FALSE(ReadProfileStruct(path, u"FONT", u"LOGFONT", shorter));
    EXPECT_FALSE(ReadProfileStruct(Path("none.ini"), u"FONT", u"LOGFONT", back));
}

TEST(IniDecoder, CodePageComesFromTheEndOfTheFileName)
{
    struct Case {
        const char* name;
        int page;
    };
    // The code page is the run of digits at the very end of the name, before an optional extension
    // whose case is ignored. Digits inside a directory name, 1249, a leading zero ("01252") and an
    // over-long run all give 0.
    for (const Case& c : {Case{"/x/Japanese932.ini", 932}, Case{"Thai874.ini", 874},
                          Case{"Vietnamese1258.INI", 1258}, Case{"Chinese950", 950},
                          Case{"dir1252/English.ini", 0}, Case{"English1249.ini", 0},
                          Case{"English.ini", 0}, Case{"English01252.ini", 0},
                          Case{"x99999999999999999999932.ini", 0}, Case{"", 0}}) {
        EXPECT_EQ(CodePageFromFileName(QString::fromLatin1(c.name)), c.page) << c.name;
    }
}

} // namespace

/*
 * Tests LookUpText, which takes a key, a capacity and a default, and finds the key's text in the
 * language file whose path is in the global g_langFile. The fixture writes each file into its own
 * temporary folder and points g_langFile at it, and TearDown clears the path again. The tests
 * cover the section and key rules, cutting to the capacity, reading the file fresh on each call,
 * and choosing a decoding from a byte order mark, from valid UTF-8 or from the code page number in
 * the file name. Any file that is missing, is not a file or cannot be decoded gives the default,
 * cut to the capacity like a stored text.
 */
#include "settings/text_lookup.h"
#include "tests/settings/settings_test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TextLookup : public ::testing::Test {
protected:
    // The temporary folder is removed along with the fixture, so the global path is cleared to
    // keep a later test from starting with a path that no longer exists.
    void TearDown() override { g_langFile.clear(); }

    // Writes a language file and makes it the current one.
    void UseFile(const char* name, const QByteArray& bytes)
    {
        g_langFile = m_dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(WriteAll(g_langFile, bytes));
    }

    // Each test gets a new, empty folder, so files with the same name in different tests do not
    // collide.
    QTemporaryDir m_dir;
};

TEST_F(TextLookup, PrivateProfileRules)
{
    // The string is 200 characters long and ends in 'Z', so any cut to a smaller capacity removes
    // the 'Z' and shows up in the result.
    const QString twoHundred = QString(199, QLatin1Char('a')) + QLatin1Char('Z');
    // The key is looked up only in the first section named kelvarin, matched without regard to
    // case. Lines before that section, in [Other], or in the later [Kelvarin] section are not
    // found. Spaces and tabs around keys and values are trimmed, and one pair of matching quotes
    // is stripped.
    UseFile("German1252.ini",
            "; German texts\r\n"
            "Load=outside any section\r\n"
            "[Other]\r\n"
            "Exit=wrong section\r\n"
            "[kelvarin]\r\n"
            "Load  =  Laden...   \r\n"
            "  Open Folder\t= Ordner \xC3\xB6" "ffnen\t \r\n"
            "Save As=\"  In Anf\xC3\xBChrung  \"\r\n"
            "Undo='einfach'\r\n"
            "Redo=\"halb'\r\n"
            "Zoom In=\"\r\n"
            "Explanation=Range:[0,255] , 0:Black , 255:White\r\n"
            "Empty=\r\n"
            ";Grayscale=commented out\r\n"
            "no equals sign here\r\n"
            "Invert=erst\r\n"
            "INVERT=zweit\r\n"
            "Long=" + twoHundred.toUtf8() + "\r\n"
            "[Other]\r\n"
            "Histogram=after the section\r\n"
            "[Kelvarin]\r\n"
            "Sharpen=a second section of the same name is not searched\n");
    struct Case {
        const char* key;
        // Capacity counts one place more than the characters returned: 128 gives at most 127, and
        // a capacity of 1 or 0 gives an empty string.
        int capacity;
        QString expected;
    };
    const QString dflt = QStringLiteral("default");
    // Among the duplicates, "Invert" expects "erst" because the first matching key wins. "Redo"
    // and "Zoom In" keep their quotes because the quotes do not form a matching pair.
    const Case cases[] = {
        {"Load", 128, QStringLiteral("Laden...")},
        {"LOAD", 128, QStringLiteral("Laden...")},
        {"Open Folder", 128, QStringLiteral("Ordner \u00f6ffnen")},
        {"open folder", 128, QStringLiteral("Ordner \u00f6ffnen")},
        {"Save As", 128, QStringLiteral("  In Anf\u00fchrung  ")},
        {"Undo", 128, QStringLiteral("einfach")},
        {"Redo", 128, QStringLiteral("\"halb'")},
        {"Zoom In", 128, QStringLiteral("\"")},
        {"Explanation", 128, QStringLiteral("Range:[0,255] , 0:Black , 255:White")},
        {"Empty", 128, QString()},
        {"Grayscale", 128, dflt},
        {"no equals sign here", 128, dflt},
        {"Invert", 128, QStringLiteral("erst")},
        {"Exit", 128, dflt},
        {"Histogram", 128, dflt},
        {"Sharpen", 128, dflt},
        {"Missing", 128, dflt},
        {"Long", 128, twoHundred.left(127)},
        {"Long", 64, twoHundred.left(63)},
        {"Long", 1, QString()},
        {"Long", 0, QString()},
        {"Missing", 4, QStringLiteral("def")},
    };
    for (const Case& c : cases) {
        // Records the key and capacity, so a failed expectation shows which case it came from.
        SCOPED_TRACE(std::string(c.key) + " / " + std::to_string(c.capacity));
        EXPECT_EQ(LookUpText(QString::fromLatin1(c.key), c.capacity, dflt), c.expected);
    }
}

TEST_F(TextLookup, LineFeedsAloneAndVeryLongLines)
{
    const QByteArray longText(100000, 'x');
    // Only line feeds are used here. The line after the 100000-character value is still found,
    // which shows the long value is skipped whole and does not spill into the next line.
    UseFile("English1252.ini", "[Kelvarin]\nA=" + longText + "\nB=b\n[Next]\nC=c");
    EXPECT_EQ(LookUpText(QStringLiteral("A"), 128, QString()), QString(127, QLatin1Char('x')));
    EXPECT_EQ(LookUpText(QStringLiteral("B"), 128, QString()), QStringLiteral("b"));
    // C is found only in the [Next] section, so the default "d" comes back.
    EXPECT_EQ(LookUpText(QStringLiteral("C"), 128, QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(TextLookup, ACutNeverSplitsASurrogatePair)
{
    // Worked example: 126 'a' plus a surrogate pair plus 'b' makes 129 units. Capacity 128 leaves
    // room for 127 units, and taking 127 would split the pair at its high surrogate.
    const QString text = QString(126, QLatin1Char('a')) + QStringLiteral("\U0001F600b");
    UseFile("English1252.ini", "[Kelvarin]\nK=" + text.toUtf8() + "\n");
    EXPECT_EQ(LookUpText(QStringLiteral("K"), 128, QString()), QString(126, QLatin1Char('a')));
    // Capacity 129 leaves room for 128 units, which is exactly 126 'a' plus the whole pair, so the
    // 'b' is the only thing cut.
    EXPECT_EQ(LookUpText(QStringLiteral("K"), 129, QString()).size(), 128);
}

TEST_F(TextLookup, MissingFilesGiveTheDefaults)
{
    // g_langFile is empty here because nothing has set it yet.
    EXPECT_EQ(LookUpText(QStringLiteral("Load"), 128, QStringLiteral("Load...")),
              QStringLiteral("Load..."));
    // This path is never created, so it names a missing file.
    g_langFile = m_dir.filePath(QStringLiteral("Korean949.ini"));
    EXPECT_EQ(LookUpText(QStringLiteral("Load"), 128, QStringLiteral("Load...")),
              QStringLiteral("Load..."));
    g_langFile = m_dir.path(); // a folder
    EXPECT_EQ(LookUpText(QStringLiteral("Load"), 128, QStringLiteral("Load...")),
              QStringLiteral("Load..."));
    // Defaults are cut like stored texts.
    EXPECT_EQ(LookUpText(QStringLiteral("Load"), 5, QStringLiteral("Load...")),
              QStringLiteral("Load"));
}

TEST_F(TextLookup, TheFileIsReadAtEveryCall)
{
    // No lookup result is cached: the second call sees the rewritten file.
    UseFile("English1252.ini", "[Kelvarin]\nLoad=one\n");
    EXPECT_EQ(LookUpText(QStringLiteral("Load"), 128, QString()), QStringLiteral("one"));
    ASSERT_TRUE(WriteAll(g_langFile, "[Kelvarin]\nLoad=two\n"));
    EXPECT_EQ(LookUpText(QStringLiteral("Load"), 128, QString()), QStringLiteral("two"));
}

TEST_F(TextLookup, UnicodeFilesWithAndWithoutMarks)
{
    const QString text = QStringLiteral("[Kelvarin]\r\nLoad=\u8aad\u307f\u8fbc\u307f...\r\n");
    const QString expected = QStringLiteral("\u8aad\u307f\u8fbc\u307f...");
    // The big-endian file is built by hand with the FE FF mark, since Utf16Le writes only
    // little-endian.
    QByteArray bigEndian("\xFE\xFF", 2);
    for (QChar c : text)
        bigEndian.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-16 little-endian with mark", Utf16Le(text, true)},
        {"UTF-16 big-endian with mark", bigEndian},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8 without mark", text.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseFile("Japanese932.ini", c.bytes);
        // The key is asked for in lower case, so each encoding also goes through the key match
        // that ignores case.
        EXPECT_EQ(LookUpText(QStringLiteral("load"), 128, QStringLiteral("Load...")), expected);
    }
}

TEST_F(TextLookup, LegacyFilesAreDecodedByTheCodePageInTheirName)
{
    struct Case {
        const char* fileName;
        const char* encoding;
        QString text;
    };
    const Case cases[] = {
        {"Japanese932.ini", "CP932", QStringLiteral("\u6e2c\u5b9a\u30e9\u30a4\u30f3 \uff76\uff85")},
        {"Chinese936.ini", "CP936", QStringLiteral("\u6d4b\u91cf\u7ebf")},
        {"Chinese950.ini", "CP950", QStringLiteral("\u6e2c\u91cf\u7dda")},
        {"Korean949.ini", "CP949", QStringLiteral("\uce21\uc815 \uc120")},
        {"Russian1251.ini", "CP1251", QStringLiteral("\u0418\u0437\u043c\u0435\u0440\u0435\u043d\u0438\u0435")},
        {"Spanish1252.ini", "CP1252", QStringLiteral("Medici\u00f3n \u20ac")},
        {"Polish1250.ini", "CP1250", QStringLiteral("Pomiar \u0142\u0105cz")},
        {"Thai874.ini", "CP874", QStringLiteral("\u0e27\u0e31\u0e14")},
        {"Hebrew1255.ini", "CP1255", QStringLiteral("\u05de\u05d3\u05d9\u05d3\u05d4")},
        {"Turkish1254.ini", "CP1254", QStringLiteral("\u00d6l\u00e7\u00fcm \u015f")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::optional<QByteArray> encoded =
            InCodePage(QStringLiteral("[Kelvarin]\r\nMeasurement Line=") + c.text +
                           QStringLiteral("\r\n"),
                       c.encoding);
        // A missing converter in the local iconv stops this case instead of testing a fixture that
        // was never written.
        ASSERT_TRUE(encoded.has_value());
        // The fixture must really be a legacy file, not UTF-8 by accident.
        ASSERT_NE(QString::fromUtf8(*encoded).toUtf8(), *encoded);
        UseFile(c.fileName, *encoded);
        EXPECT_EQ(LookUpText(QStringLiteral("Measurement Line"), 128, QStringLiteral("dflt")),
                  c.text);
    }
}

TEST_F(TextLookup, UndecodableFilesGiveTheDefaults)
{
    struct Case {
        const char* fileName;
        QByteArray bytes;
    };
    // In each case the default must come back whole. A partly decoded text is never accepted.
    const Case cases[] = {
        {"Japanese932.ini", "[Kelvarin]\nLoad=\x81\x20\n"},      // lead byte without trail
        {"Japanese932.ini", "[Kelvarin]\nLoad=\x82"},            // cut-off sequence at the end
        {"Spanish1252.ini", "[Kelvarin]\nLoad=\x81\n"},          // undefined in 1252
        {"English.ini", "[Kelvarin]\nLoad=\xE9\n"},              // no code page in the name
        {"English.ini", "[Kelvarin]\nLoad=\xC0\xAF\n"},          // overlong UTF-8
        {"English.ini", "[Kelvarin]\nLoad=\xED\xA0\x80\n"},      // UTF-8 of a surrogate
        {"Lang65001.ini", "[Kelvarin]\nLoad=\xE9\n"},            // not a Windows ANSI code page
        {"English1252.ini", QByteArray("\xFF\xFE[\0K\0]\0", 7)}, // odd UTF-16 length
        {"English1252.ini", "\xEF\xBB\xBF[Kelvarin]\nLoad=\xE9\n"}, // bad UTF-8 after a mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        UseFile(c.fileName, c.bytes);
        EXPECT_EQ(LookUpText(QStringLiteral("Load"), 128, QStringLiteral("Load...")),
                  QStringLiteral("Load..."));
    }
}

} // namespace

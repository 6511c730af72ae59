// CIniText: reading, the key and section rules, the three ways of storing, and writing back.
#include "measure/ini_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Returns the marker text "<unreadable>" when the file cannot be opened, so a missing or
// unreadable file never compares equal to any expected content, including an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Truncates any earlier content, then checks that the byte count written equals the size, so the
// test's input file holds exactly these bytes.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Each test gets its own temporary directory, removed with the fixture, so files written by one
// test never show up in another.
class IniTextTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// Mixes the cases FindKey must tell apart: a comment line, a key with leading blanks, a value
// holding "=", a key with a trailing blank, an inline "//", an empty section, a second "[60]"
// header padded with blanks, and a last line without a line end.
const QByteArray kSample = "[60]\r\n"
                           "60=12.5\r\n"
                           "[200]\r\n"
                           "//200=1.0\r\n"
                           "  200=33.0\r\n"
                           "k=a=b\r\n"
                           "60 =7\r\n"
                           "x=1 // note\r\n"
                           "[Empty]\r\n"
                           "  [60]  \r\n"
                           "61=1\r\n"
                           "[last]\r\n"
                           "foo=1";

// FindKey counts lines below the section header, comment lines included (1 is the line right after
// it); it gives -2 when the next header ends the section first and -1 when the end of the file
// comes first, whether or not the section was found.
TEST(IniText, FindKeyAndGetValue)
{
    CIniText ini;
    ini.LoadBytes(QString(), kSample);
    struct Case {
        const char* section;
        const char* key;
        int position;
        // A missing section, or a section with no such key, gives GetValue's result 0 and leaves
        // the value as it was.
        const char* value; // nullptr: GetValue finds nothing
    };
    const Case cases[] = {
        {"60", "60", 1, "12.5"},
        {"200", "200", 2, "33.0"},  // comment line skipped, blanks before the key ignored
        {"200", "k", 3, "a=b"},     // the value is everything after the first "="
        {"200", "60", -2, nullptr}, // "60 " is not "60"
        {"200", "x", -2, nullptr},  // a line with "//" is a comment
        {"60", "61", -2, nullptr},  // only the first section of a name counts
        {"EMPTY", "a", -2, nullptr},
        {"empty", "a", -2, nullptr},
        {"LAST", "foo", 1, "1"},
        {"last", "bar", -1, nullptr}, // the file ends first
        {"missing", "60", -1, nullptr},
        {"60", "", -2, nullptr},
    };
    for (const Case& c : cases) {
        const QString section = QString::fromLatin1(c.section);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(ini.FindKey(section, key), c.position) << c.section << "/" << c.key;
        // The sentinel proves GetValue writes the output argument only when it returns 1.
        QString value = QStringLiteral("untouched");
        EXPECT_EQ(ini.GetValue(section, key, value), c.value ? 1 : 0) << c.section << "/" << c.key;
        EXPECT_EQ(value, c.value ? QString::fromLatin1(c.value) : QStringLiteral("untouched"));
    }
}

// SetValue replaces a key in place, adds a missing key as the section's last line (before the next
// header, or at the end of the file), and appends a new section when none matches; every case must
// then read back through GetValue.
TEST(IniText, SetValueRules)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    };
    const Case cases[] = {
        {"empty file", "", "5", "5", "1.0", "[5]\r\n5=1.0\r\n"},
        {"replace", "[5]\r\n5=1.0\r\n[6]\r\n6=2.0\r\n", "5", "5", "3.5",
         "[5]\r\n5=3.5\r\n[6]\r\n6=2.0\r\n"},
        {"insert before the next header", "[5]\r\n//5=9\r\n[9]\r\n9=1.0\r\n", "5", "5", "2.0",
         "[5]\r\n//5=9\r\n5=2.0\r\n[9]\r\n9=1.0\r\n"},
        {"append in the last section", "[60]\r\n60=1.0\r\n[200]\r\nother=x\r\n", "200", "200",
         "4.0", "[60]\r\n60=1.0\r\n[200]\r\nother=x\r\n200=4.0\r\n"},
        {"append a new section", "[60]\r\n60=1.0\r\n", "200", "200", "4.0",
         "[60]\r\n60=1.0\r\n[200]\r\n200=4.0\r\n"},
        {"section without regard to case", "[Abc]\r\nk=1\r\n", "aBC", "k", "2",
         "[Abc]\r\nk=2\r\n"},
        {"LF lines and no final line end", "[1]\n1=0.5\n[2]\n2=7.0", "2", "2", "8.0",
         "[1]\r\n1=0.5\r\n[2]\r\n2=8.0\r\n"},
        {"comments stay in place", "// head\r\n[7]\r\n// 7=1\r\n7=1.0\r\n", "7", "7", "2.0",
         "// head\r\n[7]\r\n// 7=1\r\n7=2.0\r\n"},
    };
    for (const Case& c : cases) {
        // A fresh object per case, so no edit carries over from one case to the next.
        CIniText ini;
        ini.LoadBytes(QString(), c.before);
        EXPECT_EQ(ini.SetValue(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                               QString::fromLatin1(c.value)),
                  1)
            << c.name;
        // Serialized rejoins every line with CRLF and ends with one, even when the input used LF
        // or lacked a final line end; the header keeps its spelling, "[Abc]", when matched as
        // "aBC".
        EXPECT_EQ(ini.Serialized(), c.after) << c.name;
        QString value;
        EXPECT_EQ(ini.GetValue(QString::fromLatin1(c.section), QString::fromLatin1(c.key), value),
                  1)
            << c.name;
        EXPECT_EQ(value, QString::fromLatin1(c.value)) << c.name;
    }
}

// SetValue refuses with 0 any section, key or value that would read back differently: line breaks,
// "=" in a key, a leading blank in a key, and "//" in a value or section name.
TEST(IniText, RefusesEntriesThatWouldNotReadBack)
{
    CIniText ini;
    ini.LoadBytes(QString(), "[1]\r\n1=1.0\r\n");
    const char* const bad[][3] = {
        {"1", "1", "2\r\n[x]"}, {"1", "a=b", "1"}, {"1", " 1", "1"},
        {"1", "1", "http://x"}, {"a\nb", "1", "1"}, {"a//b", "1", "1"},
    };
    for (const auto& entry : bad) {
        EXPECT_EQ(ini.SetValue(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]),
                               QString::fromLatin1(entry[2])),
                  0)
            << entry[0] << "/" << entry[1] << "/" << entry[2];
    }
    // A value mixing a Latin-1 letter with a CJK character is refused as well.
    EXPECT_EQ(ini.SetValue(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("\u00e9\u4e2d")),
              0);
    // After every refusal the stored text is byte for byte what was loaded.
    EXPECT_EQ(ini.Serialized(), QByteArray("[1]\r\n1=1.0\r\n"));
}

// A failed Load still records the path, and afterwards lookups find nothing (-1, 0) and SetValue
// returns 0.
TEST_F(IniTextTest, NothingLoadedNothingWritten)
{
    const QString missing = Path("missing.ini");
    {
        CIniText ini;
        EXPECT_EQ(ini.Load(missing), 0);
        EXPECT_EQ(ini.FileName(), missing);
        QString value = QStringLiteral("untouched");
        EXPECT_EQ(ini.GetValue(QStringLiteral("1"), QStringLiteral("1"), value), 0);
        EXPECT_EQ(value, QStringLiteral("untouched"));
        EXPECT_EQ(ini.FindKey(QStringLiteral("1"), QStringLiteral("1")), -1);
        EXPECT_EQ(ini.SetValue(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")), 0);
    }
    // Destroying the object must not create the file that failed to load.
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString folder = Path("folder.ini");
    // A directory with an .ini name also fails to load, and the directory is left in place.
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        CIniText ini;
        EXPECT_EQ(ini.Load(folder), 0);
        EXPECT_EQ(ini.SetValue(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")), 0);
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A lookup never rewrites the file; an edit is written in CRLF form only when the object is
// destroyed.
TEST_F(IniTextTest, WritesBackAtomicallyOnlyWhenEdited)
{
    const QString path = Path("CalibrationIni.ini");
    // A lookup never rewrites, so an LF file keeps its bytes.
    const QByteArray lf = "[3]\n3=1.5\n";
    WriteAll(path, lf);
    {
        CIniText ini;
        ASSERT_EQ(ini.Load(path), 1);
        QString value;
        EXPECT_EQ(ini.GetValue(QStringLiteral("3"), QStringLiteral("3"), value), 1);
        EXPECT_EQ(value, QStringLiteral("1.5"));
    }
    EXPECT_EQ(ReadAll(path), lf);

    {
        CIniText ini;
        ASSERT_EQ(ini.Load(path), 1);
        EXPECT_EQ(ini.SetValue(QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("2.0")), 1);
        // SetValue changes only the text held in memory; the file on disk is unchanged until
        // destruction.
        EXPECT_EQ(ReadAll(path), lf); // nothing written before the object goes away
    }
    EXPECT_EQ(ReadAll(path), QByteArray("[3]\r\n3=1.5\r\n[4]\r\n4=2.0\r\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CalibrationIni.ini")});
}

// With the write bits removed, SetValue still succeeds in memory, but WriteBack returns false and
// neither the bytes nor the permissions change.
TEST_F(IniTextTest, ReadOnlyFileIsLeftWhole)
{
    const QString path = Path("CalibrationIni.ini");
    const QByteArray bytes = "[3]\r\n3=1.5\r\n";
    WriteAll(path, bytes);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        CIniText ini;
        ASSERT_EQ(ini.Load(path), 1);
        QString value;
        EXPECT_EQ(ini.GetValue(QStringLiteral("3"), QStringLiteral("3"), value), 1);
        EXPECT_EQ(value, QStringLiteral("1.5"));
        EXPECT_EQ(ini.SetValue(QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("9.0")), 1);
        EXPECT_FALSE(ini.WriteBack());
    }
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::WriteOwner);
}

// 37 is odd, so the first 256 values of the pattern already cover every byte; the i / 256 term
// shifts the pattern for later blocks.
TEST_F(IniTextTest, BinaryAndHugeFiles)
{
    // Bytes of every value, NULs and lone CRs included, survive a store untouched except for
    // the line ends, and lookups in them find nothing.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(static_cast<char>((i * 37 + i / 256) & 0xFF));
    // The first replace also turns existing CRLF pairs into CR CR LF, and the second collapses
    // them back, so every LF ends a CRLF pair and rewriting leaves the bytes as they were.
    binary.replace("\n", "\r\n");
    binary.replace("\r\r\n", "\r\n");
    // A final CRLF makes the appended section start on its own line.
    if (!binary.endsWith("\r\n"))
        binary.append("\r\n");
    const QString path = Path("binary.ini");
    WriteAll(path, binary);
    {
        CIniText ini;
        ASSERT_EQ(ini.Load(path), 1);
        QString value;
        EXPECT_EQ(ini.GetValue(QStringLiteral("7"), QStringLiteral("7"), value), 0);
        EXPECT_EQ(ini.SetValue(QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("1.0")), 1);
    }
    const QByteArray after = ReadAll(path);
    // The appended section must follow the unchanged binary bytes directly.
    EXPECT_TRUE(after.startsWith(binary));
    EXPECT_EQ(after.mid(binary.size()), QByteArray("[7]\r\n7=1.0\r\n"));

    // 50 MB: many sections, the wanted one near the end.
    QByteArray big;
    // Reserving room up front avoids repeated reallocation while the text grows past 50 MiB.
    big.reserve(52 * 1024 * 1024);
    const QByteArray filler(200, 'x');
    // Each block is a header "[sN]" plus one 200-character entry; blocks are added until the size
    // reaches 50 MiB, and then the wanted section follows.
    for (int n = 1; big.size() < 50 * 1024 * 1024; ++n)
        big += "[s" + QByteArray::number(n) + "]\r\nk=" + filler + "\r\n";
    big += "[9999]\r\n9999=42.0\r\n";
    const QString bigPath = Path("big.ini");
    WriteAll(bigPath, big);
    {
        CIniText ini;
        ASSERT_EQ(ini.Load(bigPath), 1);
        QString value;
        EXPECT_EQ(ini.GetValue(QStringLiteral("9999"), QStringLiteral("9999"), value), 1);
        EXPECT_EQ(value, QStringLiteral("42.0"));
    }
    // The size is unchanged because a lookup alone never writes the file.
    EXPECT_EQ(QFileInfo(bigPath).size(), big.size());
}

} // namespace

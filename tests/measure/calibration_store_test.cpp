// The calibration store over "CalibrationIni.ini" and the C-locale number texts it relies on.
#include "measure/calibration_store.h"
#include "measure/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

// A file that cannot be opened (missing, or a folder) reads as "<unreadable>", so it never
// compares equal to expected bytes, not even to an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Truncate makes each call replace the whole file; a failed ASSERT here returns only from this
// helper, not from the calling test.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs the body under the German numeric locale (decimal comma), when it is installed.
class GermanNumbers {
public:
    // The string setlocale returns may be overwritten by the next setlocale call, so it is copied
    // before switching; a null answer falls back to "C". Active() is true only when the German
    // locale could be set.
    GermanNumbers()
    {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        m_old = old ? old : "C";
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // Restores the saved numeric locale on every exit from the test's scope, including a
    // GTEST_SKIP.
    ~GermanNumbers() { std::setlocale(LC_NUMERIC, m_old.c_str()); }
    bool Active() const { return m_active; }

private:
    std::string m_old;
    bool m_active = false;
};

// Each test gets a fresh temporary folder, removed with the fixture, so the store file starts out
// missing.
class CalibrationStoreTest : public ::testing::Test {
protected:
    QString StorePath() const { return m_dir.filePath(QStringLiteral("CalibrationIni.ini")); }
    QTemporaryDir m_dir;
};

TEST(PictureNumber, FromTheFileName)
{
    // Each name maps to the number read from the part of the file name before its first "."; a
    // name with no "." gives 0, as do "inf" and "nan", and "1e99" is held at the largest int,
    // 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"/home/u/Documents/Lensora files/Picture/DSCI0023.JPG", 23},
        {"DSCI0023.JPG", 23},
        {"PICT0000.JPG", 0},
        {"photo.JPG", 0},
        {"DSCI1234.jpg", 1234},
        {"IMG_0100.JPG", 100},
        {"DSCI0023", 0},            // no "." in the name: nothing to read
        {"/a.b/DSCI0023", 0},       // a "." in the folder does not count
        {"DSCI12.5.JPG", 12},       // "12.5": the fraction is dropped
        {"-42.JPG", -42},
        {"A-42.JPG", 0},
        {"12.JPG", 12},
        {" 0 7.JPG", 0},            // " 0 7": leading blanks, then 0
        {"DSC07.x.JPG", 7},         // "07.x" without its "0"
        {"inf.JPG", 0},
        {"nan.JPG", 0},
        {"1e99.JPG", 2147483647},
        {"\u00e4\u00f6\u00fc9.JPG", 0},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(PictureNumberFromPath(QString::fromUtf8(name)), number) << name;
}

TEST_F(CalibrationStoreTest, LookUpFindsTheNearestStoredNumberNotAbove)
{
    // The sections below 120 that hold a factor under their own key are only 50 and 200: "[0100]"
    // is not 100, 110's value is empty, 7's key is 8, and the commented "200=1.0" is skipped.
    WriteAll(StorePath(), "[50]\r\n50=1180.3\r\n"
                          "[0100]\r\n0100=9.0\r\n" // not the section of 100
                          "[110]\r\n110=\r\n"      // an empty value counts as none
                          "[200]\r\n// 200=1.0\r\n200=2366.7\r\n"
                          "[7]\r\n8=3.0\r\n");
    struct Case {
        int number;
        const char* value;
        const char* key;
    };
    // Trace: 120 finds 50 and 5000 finds 200, the nearest at or below. 49 and 8 find nothing but
    // keep the asked number as key, while 0 and -3 give an empty key.
    const Case cases[] = {
        {120, "1180.3", "50"}, {50, "1180.3", "50"},  {200, "2366.7", "200"},
        {5000, "2366.7", "200"}, {49, "", "49"},       {8, "", "8"},
        {1, "", "1"},          {0, "", ""},            {-3, "", ""},
    };
    for (const Case& c : cases) {
        const CalibrationLookup found = LookUpStoredCalibration(StorePath(), c.number);
        EXPECT_EQ(found.value, QString::fromLatin1(c.value)) << c.number;
        EXPECT_EQ(found.calibKey, QString::fromLatin1(c.key)) << c.number;
    }
    // An exact key only: "60" finds nothing, though 50 lies below it.
    EXPECT_EQ(StoredCalibrationOf(StorePath(), QStringLiteral("200")), QStringLiteral("2366.7"));
    EXPECT_EQ(StoredCalibrationOf(StorePath(), QStringLiteral("60")), QString());
}

TEST_F(CalibrationStoreTest, LookUpInBadFilesFindsNothing)
{
    // Missing.
    CalibrationLookup found = LookUpStoredCalibration(StorePath(), 23);
    EXPECT_TRUE(found.value.isEmpty());
    // With nothing found, the key is still the asked number, and the missing file is not made by
    // the lookup.
    EXPECT_EQ(found.calibKey, QStringLiteral("23"));
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
    // Empty.
    WriteAll(StorePath(), "");
    EXPECT_TRUE(LookUpStoredCalibration(StorePath(), 23).value.isEmpty());
    EXPECT_EQ(ReadAll(StorePath()), QByteArray());
    // A folder.
    ASSERT_TRUE(QFile::remove(StorePath()));
    // A folder standing at the store path reads as an empty store and is left in place.
    ASSERT_TRUE(QDir().mkpath(StorePath()));
    EXPECT_TRUE(LookUpStoredCalibration(StorePath(), 23).value.isEmpty());
    EXPECT_TRUE(QFileInfo(StorePath()).isDir());
}

TEST_F(CalibrationStoreTest, LookUpWithLfOrCrLfLines)
{
    for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r\n")}) {
        const QByteArray bytes = "[10]" + lineEnd + "10=55.5" + lineEnd;
        WriteAll(StorePath(), bytes);
        // 23 has no section of its own, so the nearest below, 10, answers under both line endings.
        const CalibrationLookup found = LookUpStoredCalibration(StorePath(), 23);
        EXPECT_EQ(found.value, QStringLiteral("55.5"));
        EXPECT_EQ(found.calibKey, QStringLiteral("10"));
        EXPECT_EQ(ReadAll(StorePath()), bytes); // a lookup writes nothing
    }
}

TEST_F(CalibrationStoreTest, StoreCreatesReplacesInsertsAndAppends)
{
    // Factors are written with one decimal: 1234.56 gives "1234.6", 0.04 gives "0.0", and 99.95
    // rounds up to "100.0". A replaced key keeps its place in the file.
    ASSERT_TRUE(StoreCalibrationFactor(StorePath(), QStringLiteral("60"), 1234.56));
    EXPECT_EQ(ReadAll(StorePath()), QByteArray("[60]\r\n60=1234.6\r\n"));
    ASSERT_TRUE(StoreCalibrationFactor(StorePath(), QStringLiteral("200"), 0.04));
    EXPECT_EQ(ReadAll(StorePath()), QByteArray("[60]\r\n60=1234.6\r\n[200]\r\n200=0.0\r\n"));
    ASSERT_TRUE(StoreCalibrationFactor(StorePath(), QStringLiteral("60"), 99.95));
    EXPECT_EQ(ReadAll(StorePath()), QByteArray("[60]\r\n60=100.0\r\n[200]\r\n200=0.0\r\n"));

    WriteAll(StorePath(), "[5]\r\n// note\r\n[9]\r\n9=1.0\r\n");
    // Section 5 exists without its key, so the key goes after the section's last line (the
    // comment) and before "[9]".
    ASSERT_TRUE(StoreCalibrationFactor(StorePath(), QStringLiteral("5"), 2.0));
    EXPECT_EQ(ReadAll(StorePath()), QByteArray("[5]\r\n// note\r\n5=2.0\r\n[9]\r\n9=1.0\r\n"));
    // Hidden files are listed too, so no temporary or backup file may be left beside the store
    // after a rewrite.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("CalibrationIni.ini")});
}

TEST_F(CalibrationStoreTest, StoreWritesTheDecimalPointUnderAGermanLocale)
{
    const GermanNumbers german;
    if (!german.Active())
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-deps makes it)";
    ASSERT_TRUE(StoreCalibrationFactor(StorePath(), QStringLiteral("7"), 1.25e3));
    // The factor keeps its decimal point although the C library now writes a comma, so the number
    // texts do not follow LC_NUMERIC.
    EXPECT_EQ(ReadAll(StorePath()), QByteArray("[7]\r\n7=1250.0\r\n"));
    EXPECT_EQ(FormatFixed(3.14159, 3), QStringLiteral("3.142"));
    EXPECT_EQ(LeadingNumber(u"1.5"), 1.5);
}

TEST_F(CalibrationStoreTest, StoreThatCannotBeWrittenLeavesTheFileWhole)
{
    // Read-only file.
    const QByteArray bytes = "[60]\r\n60=1.0\r\n";
    WriteAll(StorePath(), bytes);
    // Both writing and clearing report false on a read-only file, and the lookup still finds the
    // old "1.0".
    ASSERT_TRUE(QFile::setPermissions(StorePath(), QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_FALSE(StoreCalibrationFactor(StorePath(), QStringLiteral("60"), 5.0));
    EXPECT_EQ(ReadAll(StorePath()), bytes);
    EXPECT_EQ(LookUpStoredCalibration(StorePath(), 60).value, QStringLiteral("1.0"));
    EXPECT_FALSE(ClearCalibrationStore(StorePath()));
    EXPECT_EQ(ReadAll(StorePath()), bytes);

    // A folder in its place.
    const QString folder = m_dir.filePath(QStringLiteral("folder/CalibrationIni.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder at the path, or a parent folder that does not exist, also fails without anything
    // being created or removed.
    EXPECT_FALSE(StoreCalibrationFactor(folder, QStringLiteral("60"), 5.0));
    EXPECT_FALSE(ClearCalibrationStore(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A store in a folder that does not exist.
    EXPECT_FALSE(StoreCalibrationFactor(m_dir.filePath(QStringLiteral("no/such/x.ini")),
                                        QStringLiteral("1"), 1.0));
}

TEST_F(CalibrationStoreTest, CountOfStoredCalibrations)
{
    EXPECT_EQ(StoredCalibrationCount(StorePath()), 0); // missing
    const struct {
        const char* bytes;
        int count;
    } cases[] = {
        {"", 0},
        {"[60]\r\n60=1.0\r\n[7]\r\n7=140.3\r\n[200]\r\n200=2.5\r\n", 3},
        {"[60]\r\n// 60=1.0\r\n[7]\r\n7=140.3\r\n", 1}, // a comment holds no factor
        {"[60]\r\n61=1.0\r\n[7]\r\n7=\r\n", 0},          // no factor under its own key
        {"[60]\r\n60=1.0\r\n[60]\r\n60=2.0\r\n", 1},     // one number, named twice
    };
    for (const auto& c : cases) {
        WriteAll(StorePath(), c.bytes);
        EXPECT_EQ(StoredCalibrationCount(StorePath()), c.count) << c.bytes;
    }
}

TEST_F(CalibrationStoreTest, ClearEmptiesTheStore)
{
    // Clearing a missing store succeeds and creates no file; an existing store is cut to zero
    // bytes but stays a file, and it takes new factors afterwards.
    EXPECT_TRUE(ClearCalibrationStore(StorePath())); // missing: nothing to clear, none made
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
    WriteAll(StorePath(), "[60]\r\n60=1.0\r\n");
    EXPECT_TRUE(ClearCalibrationStore(StorePath()));
    EXPECT_TRUE(QFileInfo(StorePath()).isFile());
    EXPECT_EQ(ReadAll(StorePath()), QByteArray());
    EXPECT_TRUE(LookUpStoredCalibration(StorePath(), 60).value.isEmpty());
    // The store keeps working after a clear.
    ASSERT_TRUE(StoreCalibrationFactor(StorePath(), QStringLiteral("3"), 7.0));
    EXPECT_EQ(ReadAll(StorePath()), QByteArray("[3]\r\n3=7.0\r\n"));
}

TEST_F(CalibrationStoreTest, RewriteKeepsThePermissions)
{
    WriteAll(StorePath(), "[60]\r\n60=1.0\r\n");
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(StorePath(), mode));
    ASSERT_TRUE(StoreCalibrationFactor(StorePath(), QStringLiteral("60"), 2.0));
    // The User bits are masked out because QFileInfo reports them for the current user next to the
    // Owner bits; what remains must still equal the mode set before the rewrite.
    EXPECT_EQ(QFileInfo(StorePath()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), mode);
}

TEST(NumberText, FormatFixed)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 0.1175 is stored slightly below itself in binary and so gives "0.117"; 0.125 is exact and
    // rounds half to even, giving "0.12"; -0.04 keeps its sign as "-0.0".
    const Case cases[] = {
        {1.5, 1, "1.5"},       {0.1175, 3, "0.117"},  {0.125, 2, "0.12"},
        {-0.04, 1, "-0.0"},    {1234.56, 1, "1234.6"}, {2.0, 5, "2.00000"},
        {1e20, 2, "100000000000000000000.00"},
        {NAN, 2, "nan"},       {INFINITY, 3, "inf"},   {-INFINITY, 1, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.text;
    // The largest double has 309 digits before the point, plus "." and 2 decimals, giving 312
    // characters.
    EXPECT_EQ(FormatFixed(1.7976931348623157e308, 2).size(), 312);
}

TEST(NumberText, LeadingAndWholeNumbers)
{
    struct Case {
        const char16_t* text;
        double leading;
        bool whole;
        double wholeValue;
    };
    const QString digits500(500, QLatin1Char('9'));
    // LeadingNumber reads the longest number at the start and gives 0 when there is none.
    // ParseWholeNumber accepts only a finite number that fills the text (blanks allowed), so "1,5"
    // reads 1 but is not whole, and an Arabic-Indic digit is no digit.
    const Case cases[] = {
        {u"12.5", 12.5, true, 12.5},     {u" 2", 2, true, 2},
        {u"1e3", 1000, true, 1000},      {u"-3", -3, true, -3},
        {u"1.5 ", 1.5, true, 1.5},       {u"1,5", 1, false, 0},
        {u"12.5abc", 12.5, false, 0},    {u"abc", 0, false, 0},
        {u"", 0, false, 0},              {u"0", 0, true, 0},
        {u"\u0661", 0, false, 0},        {u"7\u00b5", 7, false, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(LeadingNumber(text), c.leading) << text.toStdString();
        double value = -1;
        EXPECT_EQ(ParseWholeNumber(text, value), c.whole) << text.toStdString();
        if (c.whole) {
            EXPECT_EQ(value, c.wholeValue) << text.toStdString();
        }
    }
    // -1 is kept through the three refusals below (inf, nan, and 500 nines, which overflow a
    // double), showing that a refused text leaves the output untouched.
    double value = -1;
    EXPECT_TRUE(std::isinf(LeadingNumber(u"inf")));
    EXPECT_TRUE(std::isnan(LeadingNumber(u"nan")));
    EXPECT_FALSE(ParseWholeNumber(u"inf", value));
    EXPECT_FALSE(ParseWholeNumber(u"nan", value));
    EXPECT_FALSE(ParseWholeNumber(digits500, value));
    EXPECT_EQ(value, -1);
}

} // namespace

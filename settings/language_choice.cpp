/*
 * Maps Windows language ids to language INI file names, and POSIX locale names to Windows primary
 * language ids. LanguageFileName checks for Chinese before searching kLanguageFiles, because the
 * Chinese file depends on the sub-language. ChooseLanguageFile stores the joined path in the
 * shared g_langFile. ChooseStartupLanguageFile uses a non-zero stored id, and otherwise falls back
 * to SystemPrimaryLanguage, which reads the locale environment variables and looks the language
 * code up in kLocaleLanguages.
 */
#include "settings/language_choice.h"

#include "settings/text_lookup.h"

#include <QtGlobal>

namespace {

// One row for each primary language id that has its own file; any id without a row gets the
// English file.
struct LanguageFile {
    uint32_t primary;
    const char* fileName;
};

// The digits that end each name are the code page that CodePageFromFileName reads back to decode
// the file, so a new or renamed entry must end in one of the code pages that function accepts.
constexpr LanguageFile kLanguageFiles[] = {
    {1, "Arabic1256.ini"},      {6, "Danish1252.ini"},     {7, "German1252.ini"},
    {10, "Spanish1252.ini"},    {11, "Finnish1252.ini"},   {12, "French1252.ini"},
    {13, "Hebrew1255.ini"},     {16, "Italian1252.ini"},   {17, "Japanese932.ini"},
    {18, "Korean949.ini"},      {19, "Dutch1252.ini"},     {20, "Norwegian1252.ini"},
    {21, "Polish1250.ini"},     {22, "Portuguese1252.ini"}, {25, "Russian1251.ini"},
    {29, "Swedish1252.ini"},    {30, "Thai874.ini"},       {31, "Turkish1254.ini"},
    {42, "Vietnamese1258.ini"},
};

struct LocaleLanguage {
    const char* code; // ISO 639 language code of a POSIX locale name
    uint32_t primary; // Windows primary language id
};

// Several codes can share an id: "he" and "iw" give 13, "no", "nb" and "nn" give 20, and "hr",
// "sr" and "bs" give 26. The search returns the first match, and the three-letter "fil" only
// matches because the code is cut at the first non-letter, not at two letters.
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},
    {"el", 8},  {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"iw", 13},
    {"hu", 14}, {"is", 15}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"no", 20},
    {"nb", 20}, {"nn", 20}, {"pl", 21}, {"pt", 22}, {"rm", 23}, {"ro", 24}, {"ru", 25},
    {"hr", 26}, {"sr", 26}, {"bs", 26}, {"sk", 27}, {"sq", 28}, {"sv", 29}, {"th", 30},
    {"tr", 31}, {"ur", 32}, {"id", 33}, {"uk", 34}, {"be", 35}, {"sl", 36}, {"et", 37},
    {"lv", 38}, {"lt", 39}, {"tg", 40}, {"fa", 41}, {"vi", 42}, {"hy", 43}, {"az", 44},
    {"eu", 45}, {"mk", 47}, {"af", 54}, {"ka", 55}, {"fo", 56}, {"hi", 57}, {"mt", 58},
    {"ga", 60}, {"ms", 62}, {"kk", 63}, {"ky", 64}, {"sw", 65}, {"uz", 67}, {"tt", 68},
    {"bn", 69}, {"pa", 70}, {"gu", 71}, {"ta", 73}, {"te", 74}, {"kn", 75}, {"ml", 76},
    {"mr", 78}, {"mn", 80}, {"cy", 82}, {"km", 83}, {"lo", 84}, {"gl", 86}, {"si", 91},
    {"am", 94}, {"ne", 97}, {"ps", 99}, {"fil", 100}, {"tl", 100},
};

} // namespace

QString LanguageFileName(uint32_t primary, uint32_t sub)
{
    // Only the low ten bits are the primary language, so a full id such as 0x407 becomes 7 and
    // gives German1252.ini.
    primary &= 0x3FF;
    // Chinese has no row in kLanguageFiles. Sub-language 1 picks the traditional file, and every
    // other sub-language, 0 included, picks the simplified one.
    if (primary == kLangChinese) {
        return sub == kSubLangChineseTraditional ? QStringLiteral("Chinese950.ini")
                                                 : QStringLiteral("Chinese936.ini");
    }
    for (const LanguageFile& entry : kLanguageFiles) {
        if (entry.primary == primary)
            return QString::fromLatin1(entry.fileName);
    }
    return QStringLiteral("English1252.ini");
}

void ChooseLanguageFile(const QString& moduleDir, uint32_t primary, uint32_t sub,
                        QString& helpPath)
{
    // The file's existence is not checked here; the help path is the English file whatever
    // language is chosen.
    g_langFile = moduleDir + QLatin1Char('/') + LanguageFileName(primary, sub);
    helpPath = moduleDir + QStringLiteral("/HELP-EN.CHM");
}

void ChooseStartupLanguageFile(const QString& moduleDir, uint32_t langId, uint32_t subLangId,
                               QString& helpPath)
{
    // A langId of 0 falls back to the system language with sub-language 0, which for Chinese gives
    // the simplified file.
    if (langId != 0)
        ChooseLanguageFile(moduleDir, langId, subLangId, helpPath);
    else
        ChooseLanguageFile(moduleDir, SystemPrimaryLanguage() & 0x3FF, 0, helpPath);
}

uint32_t PrimaryLanguageFromLocale(const QString& locale)
{
    // language[_territory][.codeset][@modifier]
    qsizetype end = 0;
    // Takes the leading run of ASCII letters: "de_DE.UTF-8" gives "de", "C" gives "c", which has
    // no row and so gives English, and an empty name gives an empty code.
    while (end < locale.size() && locale[end].isLetter() && locale[end].unicode() < 0x80)
        ++end;
    // Lower-casing lets "DE_DE" match the same row as "de_DE".
    const QString code = locale.left(end).toLower();
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        if (code == QLatin1String(entry.code))
            return entry.primary;
    }
    return kLangEnglish;
}

uint32_t SystemPrimaryLanguage()
{
    // Checked in POSIX precedence order: LC_ALL overrides LC_MESSAGES, which overrides LANG. An
    // empty variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return PrimaryLanguageFromLocale(value);
    }
    // With none of the three set, English is used.
    return kLangEnglish;
}

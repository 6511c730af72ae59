// The language file that goes with a Windows language id, and the system's language.
#pragma once

#include <QString>

#include <cstdint>

// Primary language ids of the languages that have their own file.
inline constexpr uint32_t kLangChinese = 4;
inline constexpr uint32_t kLangEnglish = 9;
inline constexpr uint32_t kSubLangChineseTraditional = 1;

// The file name for a primary language id (only its low ten bits count) and sub-language:
// "German1252.ini" for 7, "Chinese950.ini" for 4 with sub-language 1, "Chinese936.ini" for 4
// otherwise, "English1252.ini" for English and every language without a file.
QString LanguageFileName(uint32_t primary, uint32_t sub);

// Sets g_langFile to moduleDir + "/" + LanguageFileName(primary, sub) and helpPath to
// moduleDir + "/HELP-EN.CHM". Whether the files exist is not checked.
void ChooseLanguageFile(const QString& moduleDir, uint32_t primary, uint32_t sub,
                        QString& helpPath);

// The start-up choice: the stored pair when langId is not 0, otherwise the system's primary
// language with sub-language 0.
void ChooseStartupLanguageFile(const QString& moduleDir, uint32_t langId, uint32_t subLangId,
                               QString& helpPath);

// The Windows primary language id of a POSIX locale name ("de_DE.UTF-8" gives 7, "ja_JP" 17,
// "zh_TW" 4); 9 (English) for "C", "POSIX", an empty name or a language without an id here.
uint32_t PrimaryLanguageFromLocale(const QString& locale);

// PrimaryLanguageFromLocale of the first non-empty of LC_ALL, LC_MESSAGES and LANG.
uint32_t SystemPrimaryLanguage();

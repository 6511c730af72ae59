// Texts of the user interface, looked up by their English key in the current language file.
#pragma once

#include <QString>

// Path of the current language file; empty until a language is chosen.
extern QString g_langFile;

// Buffer size of most looked-up texts, UTF-16 units including the terminator.
inline constexpr int kTextCapacity = 128;

// The text stored under key in section "Kelvarin" of g_langFile (section and key matched
// without regard to case, blanks around the text and a pair of enclosing quotes removed), or
// defaultText when the file, the section or the key is missing or the file cannot be decoded.
// The result holds at most capacity - 1 UTF-16 units. The file is read at every call.
QString LookUpText(const QString& key, int capacity, const QString& defaultText);

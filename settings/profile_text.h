// The Windows private-profile rules applied to the text of an INI file.
//
// A section starts at a line whose first non-blank character is '['; its name runs to the
// next ']' (or the end of the line) and loses surrounding blanks. Inside a section, a line with
// an '=' holds a key (the text before the first '=') and its value (the rest); both lose
// surrounding blanks. Lines starting with ';' are comments. Section and key names match without
// regard to case; only the first section of a name is searched, and the first matching key in
// it counts. Lines end with LF or CR LF and may be of any length.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The value of key in section, with a pair of enclosing quotes ("..." or '...') removed;
// nullopt when the section or the key is missing.
std::optional<QString> FindProfileValue(QStringView text, QStringView section, QStringView key);

// The text with key in section set to value: an existing key keeps its line position and the
// spelling of its name, a missing key is added after the section's last entry, a missing
// section is appended at the end. New lines end with newline ("\r\n" or "\n").
QString SetProfileValue(QStringView text, QStringView section, QStringView key,
                        QStringView value, QStringView newline);

// "\n" when the text's first line ends with LF alone, "\r\n" otherwise (also for new files).
QString ProfileNewline(QStringView text);

// Whether a name or value can be written without changing the file's structure: no line
// breaks, keys without '=', section names without ']', and names not empty after trimming.
bool IsWritableProfileEntry(QStringView section, QStringView key, QStringView value);

// Blanks around INI names and values: space, tab, CR, LF, vertical tab, form feed.
QStringView TrimProfileBlanks(QStringView text);

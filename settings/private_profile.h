// Reading and writing INI files by the Windows private-profile rules (see profile_text.h for the
// matching rules and ini_decoder.h for the accepted encodings).
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

// The value of key in section of the file at path; nullopt when the file is missing,
// unreadable or undecodable, or lacks the section or the key. The file is read at every call.
std::optional<QString> ReadProfileValue(const QString& path, QStringView section,
                                        QStringView key);

// The value, or defaultText when there is none, cut to capacity - 1 UTF-16 units (capacity
// counts the terminator of the caller's buffer; 0 or less gives an empty text). A cut never
// leaves the first half of a surrogate pair at the end.
QString ReadProfileString(const QString& path, QStringView section, QStringView key,
                          QStringView defaultText, int capacity);

// Sets key in section of the file at path, creating the file when missing; the file is
// replaced atomically and keeps its encoding and line endings. A file that exists but cannot
// be read or decoded is moved aside first (see MoveFileAside). False when the entry is not
// writable (see IsWritableProfileEntry) or the file cannot be written; the old file is then
// untouched.
bool WriteProfileString(const QString& path, QStringView section, QStringView key,
                        QStringView value);

// A fixed-size record in the private-profile structure encoding (profile_struct.h). Reading
// fills out only from a well-formed entry and otherwise returns false with out untouched.
bool ReadProfileStruct(const QString& path, QStringView section, QStringView key,
                       std::span<uint8_t> out);
bool WriteProfileStruct(const QString& path, QStringView section, QStringView key,
                        std::span<const uint8_t> bytes);

// Cuts text to capacity - 1 UTF-16 units, never splitting a surrogate pair.
QString CutToCapacity(QString text, int capacity);

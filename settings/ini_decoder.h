// Turning the bytes of an INI file into text, the way the private-profile functions read them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

enum class IniEncoding {
    Utf8,       // no byte-order mark, valid UTF-8 (plain ASCII included)
    Utf8Bom,    // EF BB BF
    Utf16LeBom, // FF FE
    Utf16BeBom, // FE FF
    CodePage,   // decoded by the Windows code page named at the end of the file name
};

struct DecodedIni {
    QString text;
    IniEncoding encoding = IniEncoding::Utf8;
    int codePage = 0; // for IniEncoding::CodePage
};

// Largest INI file accepted, bytes; bigger files count as undecodable.
inline constexpr qsizetype kMaxIniFileBytes = 16 * 1024 * 1024;

// The Windows code page at the end of a file name's base ("Japanese932.ini" gives 932), when it
// is one of 874, 932, 936, 949, 950, 1250 to 1258; otherwise 0.
int CodePageFromFileName(QStringView fileName);

// Strict conversion from a Windows code page through iconv; nullopt for an unknown code page or
// any byte sequence the code page does not define.
std::optional<QString> DecodeCodePage(QByteArrayView bytes, int codePage);

// Decodes an INI file: UTF-16 (either order) or UTF-8 after a byte-order mark; without one,
// strict UTF-8 and then the code page in fileName. nullopt when none of these fits.
std::optional<DecodedIni> DecodeIniBytes(QByteArrayView bytes, QStringView fileName);

// Encodes text for writing back in the given file's encoding (a code-page file is written as
// UTF-8, which the reader tries first).
QByteArray EncodeIniText(QStringView text, IniEncoding encoding);

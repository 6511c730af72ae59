/*
 * Builds the bytes of a language file for tests: a "[Kelvarin]" section with one CRLF-ended
 * key=text line per entry, kept as UTF-8 when codePage is null or converted with iconv otherwise.
 * WriteFile replaces a file's contents and reports whether every byte was written.
 */
#include "tests/app/test_window.h"

#include <QFile>

#include <iconv.h>

namespace {

QByteArray Convert(const QByteArray& utf8, const char* codePage)
{
    iconv_t cd = iconv_open(codePage, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Four output bytes per input byte plus 16; a conversion needing more fails in iconv, and
    // Convert then returns an empty array, as for any unknown code page or unconvertible text.
    QByteArray out(utf8.size() * 4 + 16, '\0');
    QByteArray in = utf8;
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        return {};
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

}  // namespace

QByteArray LanguageFileBytes(const TextLines& lines, const char* codePage)
{
    QByteArray utf8 = "[Kelvarin]\r\n";
    for (const auto& [key, text] : lines)
        utf8 += key.toUtf8() + '=' + text.toUtf8() + "\r\n";
    return codePage == nullptr ? utf8 : Convert(utf8, codePage);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

/*
 * Writes and reads numbers in the C locale: FormatFixed prints with std::to_chars, which ignores
 * the locale, and both readers copy the text's leading ASCII and pass it to strtod_l with a C
 * locale made once.
 */
#include "measure/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// The C locale for strtod_l, made once for the process.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The leading ASCII characters of text (a number never holds anything else).
std::string AsciiPrefix(QStringView text)
{
    std::string ascii;
    // The 1024 only caps the reservation; the string still grows to any length.
    ascii.reserve(static_cast<size_t>(std::min<qsizetype>(text.size(), 1024)));
    for (QChar c : text) {
        // Stops at a NUL or non-ASCII character, so strtod_l reads only the ASCII part.
        if (c.unicode() == 0 || c.unicode() > 0x7F)
            break;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    return ascii;
}

bool IsCBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

QString FormatFixed(double value, int decimals)
{
    // The clamp keeps the digits of any finite value within the buffer.
    decimals = std::clamp(decimals, 0, 60);
    // The largest finite double has 309 integer digits.
    char buffer[400];
    const std::to_chars_result result = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

double LeadingNumber(QStringView text)
{
    const std::string ascii = AsciiPrefix(text);
    // Without a C locale, the text reads as 0.
    if (!CLocale())
        return 0.0;
    return strtod_l(ascii.c_str(), nullptr, CLocale());
}

bool ParseWholeNumber(QStringView text, double& value)
{
    const std::string ascii = AsciiPrefix(text);
    // A shorter ASCII copy means the text held a NUL or a non-ASCII character, so it is not a
    // whole number.
    if (ascii.size() != static_cast<size_t>(text.size()) || !CLocale())
        return false;
    const char* begin = ascii.c_str();
    char* end = nullptr;
    const double parsed = strtod_l(begin, &end, CLocale());
    if (end == begin)
        return false;
    // strtod_l skips leading blanks itself; trailing blanks are allowed here, and anything else
    // after the number fails.
    while (*end != '\0' && IsCBlank(*end))
        ++end;
    if (*end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

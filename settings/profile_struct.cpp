/*
 * Encodes a byte record as hex text with a trailing one-byte sum, and decodes it back. Decoding
 * parses every digit pair into a scratch vector and copies it to out only once the length and the
 * checksum both agree.
 */
#include "settings/profile_struct.h"
#include "settings/hex_digit.h"

#include <vector>

namespace {

int ByteAt(QStringView text, size_t index)
{
    const int high = HexDigitValue(text[static_cast<qsizetype>(2 * index)]);
    const int low = HexDigitValue(text[static_cast<qsizetype>(2 * index + 1)]);
    // Byte index uses the characters at 2*index and 2*index+1, so "3F" gives 3*16+15 = 63; a
    // rejected digit gives -1.
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

QString EncodeProfileStruct(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<qsizetype>(2 * bytes.size() + 2));
    unsigned sum = 0;
    for (uint8_t b : bytes) {
        text.append(QLatin1Char(kDigits[b >> 4])).append(QLatin1Char(kDigits[b & 15]));
        sum += b;
    }
    // Only the sum's low byte is kept: bytes 0xFF and 0x02 sum to 0x101, which ends in "01".
    text.append(QLatin1Char(kDigits[(sum >> 4) & 15])).append(QLatin1Char(kDigits[sum & 15]));
    return text;
}

bool DecodeProfileStruct(QStringView text, std::span<uint8_t> out)
{
    if (static_cast<size_t>(text.size()) != 2 * out.size() + 2)
        return false;
    std::vector<uint8_t> bytes(out.size());
    unsigned sum = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const int value = ByteAt(text, i);
        if (value < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(value);
        sum += bytes[i];
    }
    const int checksum = ByteAt(text, out.size());
    if (checksum < 0 || static_cast<unsigned>(checksum) != (sum & 0xFF))
        return false;
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return true;
}

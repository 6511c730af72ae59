/*
 * Serialises LogFontW to and from its 92-byte stored form. The five 32-bit integers sit
 * little-endian at offsets 0 to 19, the eight single bytes at 20 to 27, and the 32 face-name
 * units, low byte first, at 28 to 91. The two functions mirror each other, so bytes read in and
 * written back come out identical.
 */
#include "settings/log_font_record.h"

namespace {

void PutInt32(uint8_t* out, int32_t value)
{
    // Shifting an unsigned value keeps the result well defined for negative values; for example,
    // -2 is written as FE FF FF FF.
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetInt32(const uint8_t* in)
{
    uint32_t bits = 0;
    // Starts at the most significant byte, in[3], so in[0] ends up as the lowest byte.
    for (int i = 3; i >= 0; --i)
        bits = bits << 8 | in[i];
    return static_cast<int32_t>(bits);
}

} // namespace

std::array<uint8_t, kLogFontBytes> LogFontToBytes(const LogFontW& font)
{
    std::array<uint8_t, kLogFontBytes> bytes{};
    PutInt32(&bytes[0], font.lfHeight);
    PutInt32(&bytes[4], font.lfWidth);
    PutInt32(&bytes[8], font.lfEscapement);
    PutInt32(&bytes[12], font.lfOrientation);
    PutInt32(&bytes[16], font.lfWeight);
    bytes[20] = font.lfItalic;
    bytes[21] = font.lfUnderline;
    bytes[22] = font.lfStrikeOut;
    bytes[23] = font.lfCharSet;
    bytes[24] = font.lfOutPrecision;
    bytes[25] = font.lfClipPrecision;
    bytes[26] = font.lfQuality;
    bytes[27] = font.lfPitchAndFamily;
    // All 32 units are written, including those after the terminator, so every byte of the buffer
    // round-trips.
    for (size_t i = 0; i < 32; ++i) {
        bytes[28 + 2 * i] = static_cast<uint8_t>(font.lfFaceName[i] & 0xFF);
        bytes[29 + 2 * i] = static_cast<uint8_t>(font.lfFaceName[i] >> 8);
    }
    return bytes;
}

LogFontW LogFontFromBytes(const std::array<uint8_t, kLogFontBytes>& bytes)
{
    LogFontW font;
    font.lfHeight = GetInt32(&bytes[0]);
    font.lfWidth = GetInt32(&bytes[4]);
    font.lfEscapement = GetInt32(&bytes[8]);
    font.lfOrientation = GetInt32(&bytes[12]);
    font.lfWeight = GetInt32(&bytes[16]);
    font.lfItalic = bytes[20];
    font.lfUnderline = bytes[21];
    font.lfStrikeOut = bytes[22];
    font.lfCharSet = bytes[23];
    font.lfOutPrecision = bytes[24];
    font.lfClipPrecision = bytes[25];
    font.lfQuality = bytes[26];
    font.lfPitchAndFamily = bytes[27];
    for (size_t i = 0; i < 32; ++i)
        font.lfFaceName[i] = static_cast<char16_t>(bytes[28 + 2 * i] | bytes[29 + 2 * i] << 8);
    return font;
}

// The process-wide record of how measurements look and read.
#pragma once

#include <cstdint>
#include <string_view>

// Font description in the layout of the Windows wide-character font record: 92 bytes,
// little-endian when stored, fields back to back.
struct LogFontW {
    int32_t lfHeight = 0;       // negative: character height; positive: cell height (pixels)
    int32_t lfWidth = 0;        // average character width (pixels), 0 for the font's own
    int32_t lfEscapement = 0;   // tenths of a degree
    int32_t lfOrientation = 0;  // tenths of a degree
    int32_t lfWeight = 0;       // 400 normal, 700 bold, 0 don't care
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {}; // UTF-16, terminated when shorter than 32 units

    // The face name up to its terminator, at most 32 units.
    std::u16string_view FaceName() const;
    // Sets the face name, cut to 31 units, zero-filled.
    void SetFaceName(std::u16string_view name);

    bool operator==(const LogFontW&) const = default;
};
static_assert(sizeof(LogFontW) == 92, "the font record is stored as 92 bytes");

// Pen style codes of lineType.
enum : int32_t {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
};

// Widest pen drawn, pixels: a stored or typed width above it is drawn at this width.
inline constexpr int32_t kMaxPenWidth = 1000;
// Largest label font size (pixels) and number of decimals taken from the settings store.
inline constexpr int32_t kMaxFontSize = 2000;
inline constexpr int32_t kMaxDecimals = 60;

struct MeasureSettings {
    int32_t lineType = kPenSolid; // pen style code
    int32_t lineWidth = 2;        // pen width, pixels
    uint32_t lineColor = 255;     // 0x00BBGGRR
    uint32_t textColor = 255;     // label text colour, 0x00BBGGRR
    int32_t fontSize = 19;        // magnitude of the label font's height
    LogFontW labelFont;           // all zero until read
    char16_t unit[32] = u"mm";    // "mm", "cm", "mil" or "inch"; terminated
    int32_t decimals = 3;         // digits after the decimal point in labels, 2 to 5

    // The unit text up to its terminator (at most 31 units).
    std::u16string_view UnitText() const;
    // Sets the unit text, cut to 31 units; the rest of the buffer becomes zero.
    void SetUnit(std::u16string_view text);
};

// The one settings record of the process.
extern MeasureSettings g_settings;

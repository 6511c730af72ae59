/*
 * Converts between the Windows font record and QFont. FontFromLogFont maps the record's fields
 * onto QFont settings and measures the font with QFontMetricsF twice: once to turn a cell height
 * into a pixel size, and once to turn an average width into a stretch. That makes the order
 * matter, because the width is applied only after size, weight and style are final.
 * LogFontFromFont goes the other way, always writing a negative character height and leaving
 * width, escapement, orientation and the precisions at zero. CreateBoldFont reuses the same
 * clamping and width logic.
 */
#include "settings/log_font_qt.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Family bits of lfPitchAndFamily.
constexpr uint8_t kFamilyRoman = 0x10;
constexpr uint8_t kFamilySwiss = 0x20;
constexpr uint8_t kFamilyModern = 0x30;
constexpr uint8_t kFamilyScript = 0x40;
constexpr uint8_t kFamilyDecorative = 0x50;
// Pitch codes of the low two bits of lfPitchAndFamily.
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
// lfQuality codes; other values leave Qt's antialiasing default.
constexpr uint8_t kNonAntialiasedQuality = 3;
constexpr uint8_t kAntialiasedQuality = 4;
// The charset every record from LogFontFromFont carries.
constexpr uint8_t kDefaultCharset = 1;

// Largest pixel size accepted from a record.
constexpr int kMaxPixelSize = 2000;

// Clamps in 64 bits, so negating INT32_MIN or a huge height cannot overflow before the int cast.
// For example, 5000 gives 2000 and 0 gives 1.
int ClampedPixels(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 1, kMaxPixelSize));
}

// Sets the stretch so that the font's average character width becomes width pixels.
void ApplyAverageWidth(QFont& font, int32_t width)
{
    if (width <= 0)
        return;
    // The stretch is reset first so the measurement is the natural width; otherwise an earlier
    // stretch would compound.
    font.setStretch(QFont::Unstretched);
    const qreal natural = QFontMetricsF(font).averageCharWidth();
    if (natural <= 0)
        return;
    // For example, 8 px requested over a natural 10 px gives a stretch of 80, meaning 80 % width.
    // The request is capped at 2000 before dividing, and the result is kept within 1 to 4000.
    const double stretch = 100.0 * std::min<double>(width, kMaxPixelSize) / natural;
    font.setStretch(static_cast<int>(std::clamp(std::lround(stretch), 1L, 4000L)));
}

} // namespace

QFont FontFromLogFont(const LogFontW& record)
{
    QFont font;
    const std::u16string_view face = record.FaceName();
    if (!face.empty())
        font.setFamily(QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size())));

    // The high nibble is the family; an unknown family leaves the style hint unset.
    switch (record.lfPitchAndFamily & 0xF0) {
    case kFamilyRoman: font.setStyleHint(QFont::Serif); break;
    case kFamilySwiss: font.setStyleHint(QFont::SansSerif); break;
    case kFamilyModern: font.setStyleHint(QFont::Monospace); break;
    case kFamilyScript: font.setStyleHint(QFont::Cursive); break;
    case kFamilyDecorative: font.setStyleHint(QFont::Fantasy); break;
    default: break;
    }
    // Only fixed pitch is forced; variable or default pitch leaves Qt's choice.
    if ((record.lfPitchAndFamily & 3) == kFixedPitch)
        font.setFixedPitch(true);

    // A negative height is used directly as the pixel size; 0 keeps the default size.
    if (record.lfHeight < 0) {
        font.setPixelSize(ClampedPixels(-static_cast<int64_t>(record.lfHeight)));
    } else if (record.lfHeight > 0) {
        // A cell height includes the internal leading: scale the character height to fit it.
        const int cell = ClampedPixels(record.lfHeight);
        // Worked example: a 20 px cell that measures 23 px tall at size 20 gives 20*20/23, which
        // rounds to 17 px.
        font.setPixelSize(cell);
        const qreal height = QFontMetricsF(font).height();
        if (height > 0)
            font.setPixelSize(ClampedPixels(std::lround(cell * qreal(cell) / height)));
    }

    // Zero ("don't care") and negative weights become Normal; anything above 0 is clamped to
    // 1..1000 and passed on as the weight.
    font.setWeight(record.lfWeight <= 0
                       ? QFont::Normal
                       : static_cast<QFont::Weight>(std::clamp<int32_t>(record.lfWeight, 1, 1000)));
    font.setItalic(record.lfItalic != 0);
    font.setUnderline(record.lfUnderline != 0);
    font.setStrikeOut(record.lfStrikeOut != 0);
    if (record.lfQuality == kNonAntialiasedQuality)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (record.lfQuality == kAntialiasedQuality)
        font.setStyleStrategy(QFont::PreferAntialias);
    // Last, so the width is measured with the final size, weight and italic.
    ApplyAverageWidth(font, record.lfWidth);
    return font;
}

LogFontW LogFontFromFont(const QFont& font)
{
    LogFontW record;
    // pixelSize() is -1 for a font sized in points, so the resolved size from QFontInfo is used
    // instead.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Stored negative so reading it back treats it as the character height; never less than 1.
    record.lfHeight = -std::max(pixels, 1);
    record.lfWeight = font.weight();
    record.lfItalic = font.italic() ? 1 : 0;
    record.lfUnderline = font.underline() ? 1 : 0;
    record.lfStrikeOut = font.strikeOut() ? 1 : 0;
    record.lfCharSet = kDefaultCharset;
    // NoAntialias is tested first, so it wins when both flags are set.
    if (font.styleStrategy() & QFont::NoAntialias)
        record.lfQuality = kNonAntialiasedQuality;
    else if (font.styleStrategy() & QFont::PreferAntialias)
        record.lfQuality = kAntialiasedQuality;

    uint8_t family = 0;
    switch (font.styleHint()) {
    case QFont::Serif: family = kFamilyRoman; break;
    case QFont::SansSerif: family = kFamilySwiss; break;
    // TypeWriter also becomes the modern family, so a round trip turns it into Monospace.
    case QFont::Monospace:
    case QFont::TypeWriter: family = kFamilyModern; break;
    case QFont::Cursive: family = kFamilyScript; break;
    case QFont::Fantasy: family = kFamilyDecorative; break;
    default: break;
    }
    // The pitch is always fixed or variable here, never the default 0.
    record.lfPitchAndFamily =
        static_cast<uint8_t>(family | (font.fixedPitch() ? kFixedPitch : kVariablePitch));
    const QString familyName = font.family();
    // QString's UTF-16 units go into the record as they are; SetFaceName cuts them to 31 units.
    record.SetFaceName(std::u16string_view(reinterpret_cast<const char16_t*>(familyName.utf16()),
                                           static_cast<size_t>(familyName.size())));
    return record;
}

QFont CreateBoldFont(int width, int height)
{
    // Starts from the system fixed font for its family, then overrides size, weight and italic.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(ClampedPixels(height));
    font.setWeight(QFont::Bold);
    font.setItalic(false);
    // Applied after the bold weight, so the average width is measured on the bold glyphs.
    ApplyAverageWidth(font, width);
    return font;
}

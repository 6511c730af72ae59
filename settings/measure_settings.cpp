/*
 * Defines the process's single settings record and the helpers that read and write its fixed
 * char16_t buffers as terminated text.
 */
#include "settings/measure_settings.h"

#include <algorithm>
#include <iterator>

MeasureSettings g_settings;

namespace {

template <size_t N>
std::u16string_view TerminatedText(const char16_t (&buffer)[N], size_t maxUnits)
{
    // Stops at the first zero within maxUnits; a range with no zero yields all maxUnits units.
    const char16_t* end = std::find(buffer, buffer + maxUnits, u'\0');
    return std::u16string_view(buffer, static_cast<size_t>(end - buffer));
}

template <size_t N>
void SetTerminatedText(char16_t (&buffer)[N], std::u16string_view text)
{
    // Zero-fills first and copies at most N-1 units, so the last unit always stays zero.
    std::fill(std::begin(buffer), std::end(buffer), u'\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), buffer);
}

} // namespace

std::u16string_view LogFontW::FaceName() const
{
    return TerminatedText(lfFaceName, std::size(lfFaceName));
}

void LogFontW::SetFaceName(std::u16string_view name)
{
    SetTerminatedText(lfFaceName, name);
}

std::u16string_view MeasureSettings::UnitText() const
{
    // Passes size - 1, so the last unit, which SetUnit keeps zero, is never part of the text.
    return TerminatedText(unit, std::size(unit) - 1);
}

void MeasureSettings::SetUnit(std::u16string_view text)
{
    SetTerminatedText(unit, text);
}

/*
 * Parses a dialog's edit text as a base-10 int32 with std::from_chars on the trimmed bytes, giving
 * nothing on any failure.
 */
#include "settings/dialog_int.h"

#include <charconv>
#include <string>

std::optional<int32_t> ParseDialogInt(const QString& text)
{
    const std::string bytes = text.trimmed().toStdString();
    if (bytes.empty())
        return std::nullopt;
    int32_t value = 0;
    const char* first = bytes.data();
    const char* last = bytes.data() + bytes.size();
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // end != last rejects trailing characters such as "12a"; result_out_of_range rejects
    // "3000000000".
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// Reading a signed integer typed into a dialog's edit field.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The text as a signed 32-bit decimal number: blanks around it allowed, an optional minus sign,
// digits only. Nothing for an empty text, other characters or a number outside 32 bits.
std::optional<int32_t> ParseDialogInt(const QString& text);

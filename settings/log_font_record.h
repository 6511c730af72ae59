// The font record's stored form: 92 bytes, little-endian, fields back to back.
#pragma once

#include "settings/measure_settings.h"

#include <array>
#include <cstdint>

inline constexpr size_t kLogFontBytes = 92;

std::array<uint8_t, kLogFontBytes> LogFontToBytes(const LogFontW& font);
LogFontW LogFontFromBytes(const std::array<uint8_t, kLogFontBytes>& bytes);

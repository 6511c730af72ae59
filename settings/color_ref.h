// Colours stored as 32-bit values 0x00BBGGRR (red in the low byte) and their Qt colours.
#pragma once

#include <QColor>

#include <cstdint>

inline QColor QColorFromColorRef(uint32_t value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

inline uint32_t ColorRefFromQColor(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return uint32_t(rgb.red()) | uint32_t(rgb.green()) << 8 | uint32_t(rgb.blue()) << 16;
}

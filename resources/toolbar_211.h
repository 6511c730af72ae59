// Toolbar 211: its buttons from left to right; 0 marks a separator.
#pragma once

#include <array>

// Size of one button image in pixels.
inline constexpr int kToolbarButtonWidth = 18;
inline constexpr int kToolbarButtonHeight = 17;

// 29 entries: 26 command ids and 3 separators (0). The n-th button shows the n-th image,
// ":/icons/toolbar/<command id>.svg".
inline constexpr std::array<int, 29> kToolbar211 = {
    32807, 32821, 32786, 32805, 32804,
    0,
    32776, 32777, 32778, 32780, 32781, 32782, 32783, 32779, 32784, 32785,
    0,
    32793, 32794, 32795, 32796, 32799, 32800, 32789, 32792, 32790,
    0,
    32825, 32803,
};

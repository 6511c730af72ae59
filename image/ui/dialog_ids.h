// Control ids of the threshold (template 202) and histogram (template 204) dialogs.
#pragma once

inline constexpr int IDC_THRESHOLD_LEVEL_TEXT = 1027;
inline constexpr int IDC_THRESHOLD_PREVIEW = 1036;
inline constexpr int IDC_THRESHOLD_EXPLANATION = 1051;
inline constexpr int IDC_THRESHOLD_SLIDER = 32809;
inline constexpr int IDC_HISTOGRAM_LOG = 1035;

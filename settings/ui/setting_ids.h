// Control ids of the settings dialog (template 201).
#pragma once

// Control ids for the widgets of the settings dialog. The six group boxes run from 1007 to 1012.
// The line-style boxes, colour button, width edit and spin box, unit boxes and decimal boxes
// follow from 1013, and no id here takes 1027. The Font button and the four-decimals box take
// 32806 and 32810 instead.
inline constexpr int IDC_SETTING_FONT = 32806;
inline constexpr int IDC_LINE_TYPE_GROUP = 1007;
inline constexpr int IDC_LINE_COLOUR_GROUP = 1008;
inline constexpr int IDC_LINE_WIDTH_GROUP = 1009;
inline constexpr int IDC_LINE_PREVIEW_GROUP = 1010;
inline constexpr int IDC_UNITS_GROUP = 1011;
inline constexpr int IDC_DECIMAL_GROUP = 1012;
inline constexpr int IDC_SOLID_LINE = 1013;
inline constexpr int IDC_DASH_LINE = 1014;
inline constexpr int IDC_DOT_LINE = 1015;
inline constexpr int IDC_DASHDOT_LINE = 1016;
inline constexpr int IDC_DASHDOTDOT_LINE = 1017;
inline constexpr int IDC_LINE_COLOUR = 1018;
inline constexpr int IDC_LINE_WIDTH = 1019;
inline constexpr int IDC_LINE_WIDTH_SPIN = 1020;
inline constexpr int IDC_UNIT_MM = 1021;
inline constexpr int IDC_UNIT_CM = 1022;
inline constexpr int IDC_UNIT_MIL = 1023;
inline constexpr int IDC_UNIT_INCH = 1024;
inline constexpr int IDC_DECIMALS_2 = 1025;
inline constexpr int IDC_DECIMALS_3 = 1026;
inline constexpr int IDC_DECIMALS_4 = 32810;
inline constexpr int IDC_DECIMALS_5 = 1028;

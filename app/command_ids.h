// Command ids of the menu, the toolbar and the player buttons.
#pragma once

// kCommandSet in app/command_table.h lists these ids by number, not by name, so any value changed
// here must also be changed there, or DisableCommands and EnableCommands will miss that command.
inline constexpr int ID_HELP_CONTENTS = 32774;
inline constexpr int ID_HELP_ABOUT = 32775;
inline constexpr int ID_MEASURE_LINE = 32776;
inline constexpr int ID_MEASURE_CONTINUOUS_LINE = 32777;
inline constexpr int ID_MEASURE_DOT_LINE = 32778;
// Polygon is numbered before the circles, but the tool button arrays release buttons in the order
// they are listed, where polygon comes after arc.
inline constexpr int ID_MEASURE_POLYGON = 32779;
inline constexpr int ID_MEASURE_RADIUS_CIRCLE = 32780;
inline constexpr int ID_MEASURE_DIAMETER_CIRCLE = 32781;
inline constexpr int ID_MEASURE_THREE_POINT_CIRCLE = 32782;
inline constexpr int ID_MEASURE_ARC = 32783;
inline constexpr int ID_MEASURE_THREE_POINT_ANGLE = 32784;
inline constexpr int ID_MEASURE_FOUR_POINT_ANGLE = 32785;
inline constexpr int ID_FILE_SAVE_AS = 32786;
inline constexpr int ID_FILE_EXIT = 32787;
inline constexpr int ID_COLOUR_THRESHOLD = 32788;
inline constexpr int ID_COLOUR_GRAYSCALE = 32789;
inline constexpr int ID_COLOUR_HISTOGRAM = 32790;
inline constexpr int ID_COLOUR_INVERT = 32792;
inline constexpr int ID_IMAGE_ZOOM_IN = 32793;
inline constexpr int ID_IMAGE_ZOOM_OUT = 32794;
inline constexpr int ID_IMAGE_FLIP_HORIZONTAL = 32795;
inline constexpr int ID_IMAGE_FLIP_VERTICAL = 32796;
inline constexpr int ID_IMAGE_ROTATE_CW = 32797;
inline constexpr int ID_IMAGE_ROTATE_CCW = 32798;
inline constexpr int ID_IMAGE_SHARPEN = 32799;
inline constexpr int ID_IMAGE_SMOOTH = 32800;
inline constexpr int ID_IMAGE_EMBOSS = 32801;
inline constexpr int ID_MEASURE_CALIBRATION = 32803;
inline constexpr int ID_FILE_REDO = 32804;
inline constexpr int ID_FILE_UNDO = 32805;
// The values in this file are all distinct; FindCommand returns the first table entry with a
// matching id, so a repeated value would only ever reach that first handler.
inline constexpr int ID_FILE_LOAD = 32807;
inline constexpr int ID_LANGUAGE_JAPANESE = 32813;
inline constexpr int ID_LANGUAGE_ENGLISH = 32814;
inline constexpr int ID_LANGUAGE_CHINESE_T = 32815;
inline constexpr int ID_LANGUAGE_CHINESE_S = 32816;
inline constexpr int ID_MEASURE_SETTING = 32820;
inline constexpr int ID_FILE_OPEN_FOLDER = 32821;
// Korean, Russian and Spanish, like 32825 below, are left out of kCommandSet, so greying the
// command set leaves these items enabled.
inline constexpr int ID_LANGUAGE_KOREAN = 32822;
inline constexpr int ID_LANGUAGE_RUSSIAN = 32823;
inline constexpr int ID_LANGUAGE_SPANISH = 32824;
inline constexpr int ID_MEASURE_CLEAR_CALIBRATION = 32825;

// The window menu's About item.
inline constexpr int IDM_ABOUTBOX = 16;

// Every number by which the program names a command or a control. Each layer includes them
// from here; no other header defines them.
#pragma once

// Command ids of the menu and the toolbar.
inline constexpr int ID_HELP_CONTENTS = 32774;
inline constexpr int ID_HELP_ABOUT = 32775;
inline constexpr int ID_MEASURE_LINE = 32776;
inline constexpr int ID_MEASURE_CONTINUOUS_LINE = 32777;
inline constexpr int ID_MEASURE_DOT_LINE = 32778;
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
inline constexpr int ID_FILE_LOAD = 32807;
inline constexpr int ID_LANGUAGE_JAPANESE = 32813;
inline constexpr int ID_LANGUAGE_ENGLISH = 32814;
inline constexpr int ID_LANGUAGE_CHINESE_T = 32815;
inline constexpr int ID_LANGUAGE_CHINESE_S = 32816;
inline constexpr int ID_MEASURE_SETTING = 32820;
inline constexpr int ID_FILE_OPEN_FOLDER = 32821;
inline constexpr int ID_LANGUAGE_KOREAN = 32822;
inline constexpr int ID_LANGUAGE_RUSSIAN = 32823;
inline constexpr int ID_LANGUAGE_SPANISH = 32824;
inline constexpr int ID_MEASURE_CLEAR_CALIBRATION = 32825;
// The live camera: the live view on and off, and the capture of its current frame (alone, or
// followed by the opening of the still in the picture view).
inline constexpr int ID_FILE_LIVE_CAMERA = 32826;
inline constexpr int ID_FILE_CAPTURE = 32827;
inline constexpr int ID_FILE_CAPTURE_MEASURE = 32828;
// The zoom level that shows the whole picture.
inline constexpr int ID_IMAGE_FIT_WINDOW = 32840;

// String resource of the About item.
inline constexpr int IDS_ABOUTBOX = 101;

// Control ids of the main window (the player buttons are commands too).
inline constexpr int IDC_TREE = 1000;
inline constexpr int IDC_PREVIEW = 1001;
inline constexpr int IDC_VIEW_FRAME = 1002;
inline constexpr int IDC_SCALE_EDIT = 1004;
inline constexpr int IDC_MESSAGE_EDIT = 1005;
inline constexpr int IDC_CALIBRATION_EDIT = 1006;
inline constexpr int IDC_PLAY = 1040;
inline constexpr int IDC_VIDEO_FRAME = 1041;
inline constexpr int IDC_SLIDER = 1042;
inline constexpr int IDC_PAUSE = 1043;
inline constexpr int IDC_STOP = 1044;
inline constexpr int IDC_FIRST = 1045;
inline constexpr int IDC_BACK = 1046;
inline constexpr int IDC_FORWARD = 1047;
inline constexpr int IDC_LAST = 1048;
inline constexpr int IDC_STATUS_BAR = 5000;

// Controls of the About box.
inline constexpr int IDC_ABOUT_VERSION = 1049;
inline constexpr int IDC_ABOUT_COPYRIGHT = 1050;
inline constexpr int IDC_ABOUT_PRODUCT = 1053;

// Controls of the settings dialog (template 201).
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

// Controls of the threshold (template 202) and histogram (template 204) dialogs.
inline constexpr int IDC_THRESHOLD_LEVEL_TEXT = 1027;
inline constexpr int IDC_THRESHOLD_PREVIEW = 1036;
inline constexpr int IDC_THRESHOLD_EXPLANATION = 1051;
inline constexpr int IDC_THRESHOLD_SLIDER = 32809;
inline constexpr int IDC_HISTOGRAM_LOG = 1035;

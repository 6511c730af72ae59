/*
 * Describes the whole main menu as one flat table of MenuRow records, plus a table of keyboard
 * shortcuts; both are handed out as spans over constant arrays. Rows come in build order: first
 * the six menu-bar pop-ups with popup -1, then each pop-up's items by position. Separators are
 * included as rows with command id 0 and null key and text. Command ids come from ids.h, so this
 * table shares its numbering with the string table and the toolbars. Unlike kMenu131, it has File
 * items at positions 9 to 12 for the camera and Image items at 13 and 14.
 */
#include "resources/menu_table.h"

#include "resources/ids.h"

namespace {

// For a bar row, the second field is the pop-up number that the item rows name in their first
// field, and the command id is 0. Within one pop-up, positions run 0, 1, 2, ... without gaps,
// separators included. The key is only a name to look up, so it need not equal the default text;
// the default text is shown when the language file lacks that key.
constexpr MenuRow kRows[] = {
    {-1, 0, 0, "File", "File"},
    {-1, 1, 0, "Image", "Image"},
    {-1, 2, 0, "Colour", "Colour"},
    {-1, 3, 0, "Measurement", "Measurement"},
    {-1, 4, 0, "Language", "Language"},
    {-1, 5, 0, "Help", "Help"},

    {0, 0, ID_FILE_LOAD, "Load", "Load..."},
    {0, 1, ID_FILE_OPEN_FOLDER, "Open Folder", "Open Folder"},
    {0, 2, 0, nullptr, nullptr},
    {0, 3, ID_FILE_SAVE_AS, "Save As", "Save As"},
    {0, 4, 0, nullptr, nullptr},
    {0, 5, ID_FILE_UNDO, "Undo", "Undo"},
    {0, 6, ID_FILE_REDO, "Redo", "Redo"},
    {0, 7, 0, nullptr, nullptr},
    {0, 8, ID_FILE_EXIT, "Exit", "Exit"},
    // The live camera's items come after the file commands, behind their own separator.
    {0, 9, 0, nullptr, nullptr},
    {0, 10, ID_FILE_LIVE_CAMERA, "Live Camera", "Live Camera"},
    {0, 11, ID_FILE_CAPTURE, "Capture", "Capture"},
    {0, 12, ID_FILE_CAPTURE_MEASURE, "Capture and measure", "Capture and measure"},

    {1, 0, ID_IMAGE_ZOOM_IN, "Zoom In", "Zoom In"},
    {1, 1, ID_IMAGE_ZOOM_OUT, "Zoom Out", "Zoom Out"},
    {1, 2, 0, nullptr, nullptr},
    {1, 3, ID_IMAGE_FLIP_HORIZONTAL, "Flip Horizontal", "Flip Horizontal"},
    {1, 4, ID_IMAGE_FLIP_VERTICAL, "Flip Vertical", "Flip Vertical"},
    {1, 5, 0, nullptr, nullptr},
    {1, 6, ID_IMAGE_ROTATE_CW, "Clockwise Rotation", "Rotate 90°W"},
    {1, 7, ID_IMAGE_ROTATE_CCW, "Anti-Clockwise Rotation", "Rotate 90°CW"},
    {1, 8, 0, nullptr, nullptr},
    {1, 9, ID_IMAGE_SHARPEN, "Sharpen", "Sharp"},
    {1, 10, ID_IMAGE_SMOOTH, "Smooth", "Soft"},
    {1, 11, 0, nullptr, nullptr},
    {1, 12, ID_IMAGE_EMBOSS, "Rilievo", "Emboss"},
    {1, 13, 0, nullptr, nullptr},
    {1, 14, ID_IMAGE_FIT_WINDOW, "Fit to Window", "Fit to Window"},

    {2, 0, ID_COLOUR_THRESHOLD, "Black-Write Image", "Threshold"},
    {2, 1, ID_COLOUR_GRAYSCALE, "Grayscale", "Grayscale"},
    {2, 2, 0, nullptr, nullptr},
    {2, 3, ID_COLOUR_INVERT, "Invert", "Invert"},
    {2, 4, 0, nullptr, nullptr},
    {2, 5, ID_COLOUR_HISTOGRAM, "Histogram", "Histogram"},

    {3, 0, ID_MEASURE_CALIBRATION, "Measurement Calibration", "Measurement Calibration"},
    {3, 1, 0, nullptr, nullptr},
    {3, 2, ID_MEASURE_LINE, "Measurement Line", "Measurement Line"},
    {3, 3, ID_MEASURE_CONTINUOUS_LINE, "Measurement Continuous Line",
     "Measurement Continuous Line"},
    {3, 4, ID_MEASURE_DOT_LINE, "Measurement Dot-Line", "Measurement Dot-Line"},
    {3, 5, 0, nullptr, nullptr},
    {3, 6, ID_MEASURE_RADIUS_CIRCLE, "Measurement Radius Circle", "Measurement Radius Circle"},
    {3, 7, ID_MEASURE_DIAMETER_CIRCLE, "Measurement Diameter Circle",
     "Measurement Diameter Circle"},
    {3, 8, ID_MEASURE_THREE_POINT_CIRCLE, "Measurement Three Point Circle",
     "Measurement Three Point Circle"},
    {3, 9, 0, nullptr, nullptr},
    {3, 10, ID_MEASURE_ARC, "Measurement Arc", "Measurement Arc"},
    {3, 11, ID_MEASURE_POLYGON, "Measurement Polygon", "Measurement Polygon"},
    {3, 12, 0, nullptr, nullptr},
    {3, 13, ID_MEASURE_THREE_POINT_ANGLE, "Measurement Three points Angle",
     "Measurement Three points Angle"},
    {3, 14, ID_MEASURE_FOUR_POINT_ANGLE, "Measurement Four Points Angle",
     "Measurement Four Points Angle"},
    {3, 15, 0, nullptr, nullptr},
    {3, 16, ID_MEASURE_SETTING, "Setting", "Setting"},
    {3, 17, ID_MEASURE_CLEAR_CALIBRATION, "Clear Calibration data", "Clear Calibration data"},

    {4, 0, ID_LANGUAGE_ENGLISH, "English", "English(English)"},
    {4, 1, ID_LANGUAGE_JAPANESE, "Japanese", "Japanese(Japanese)"},
    {4, 2, ID_LANGUAGE_CHINESE_S, "ChineseS", "ChineseS(ChineseS)"},
    {4, 3, ID_LANGUAGE_CHINESE_T, "ChineseT", "ChineseT(ChineseT)"},
    {4, 4, ID_LANGUAGE_KOREAN, "Korean", "Korean(Korean)"},
    {4, 5, ID_LANGUAGE_RUSSIAN, "Russian", "Russian(Russian)"},
    {4, 6, ID_LANGUAGE_SPANISH, "Spanish", "Spanish(Spanish)"},

    {5, 0, ID_HELP_CONTENTS, "Help", "Help"},
    {5, 1, ID_HELP_ABOUT, "About", "About"},
};

// Ctrl++ is typed with Shift on most keyboards; Ctrl+= is the same key without it.
constexpr MenuShortcut kShortcuts[] = {
    {ID_FILE_LOAD, {"Ctrl+O", nullptr, nullptr}},
    {ID_FILE_SAVE_AS, {"Ctrl+S", nullptr, nullptr}},
    {ID_FILE_UNDO, {"Ctrl+Z", nullptr, nullptr}},
    {ID_FILE_REDO, {"Ctrl+Y", "Ctrl+Shift+Z", nullptr}},
    {ID_FILE_EXIT, {"Ctrl+Q", nullptr, nullptr}},
    {ID_IMAGE_ZOOM_IN, {"Ctrl++", "Ctrl+=", nullptr}},
    {ID_IMAGE_ZOOM_OUT, {"Ctrl+-", nullptr, nullptr}},
    {ID_IMAGE_FIT_WINDOW, {"Ctrl+0", nullptr, nullptr}},
    {ID_HELP_CONTENTS, {"F1", nullptr, nullptr}},
};

}  // namespace

// The span's length comes from the array, so a new row needs no count anywhere. Callers build the
// menu by walking the rows in the order given here, so a row's place in the array matters as well
// as its fields.
std::span<const MenuRow> MainMenuTable()
{
    return kRows;
}

// Each command with keys appears once. Its keys are held in up to three null-padded places, and
// the first is the one displayed; for example, Redo shows Ctrl+Y and also answers to Ctrl+Shift+Z.
std::span<const MenuShortcut> MenuShortcutTable()
{
    return kShortcuts;
}

/*
 * Describes menu 131 as six constant item arrays, one per pop-up, which kMenu131 joins through
 * spans. Each entry pairs a command id with a placeholder caption. {0, nullptr} entries are
 * separators that occupy a position, so an entry's index in its array is its position in the
 * pop-up. For example, Save As is at position 3 of File because a separator takes position 2.
 */
#include "resources/menu_131.h"

namespace {

constexpr MenuItemEntry kFile[] = {
    {32807, "Load"}, {32821, "Open Folder"}, {0, nullptr}, {32786, "Save As"}, {0, nullptr},
    {32805, "Undo"}, {32804, "Redo"}, {0, nullptr}, {32787, "Exit"},
};

constexpr MenuItemEntry kImage[] = {
    {32793, "Zoom In"}, {32794, "Zoom Out"}, {0, nullptr},
    {32795, "Flip Horizontal"}, {32796, "Flip Vertical"}, {0, nullptr},
    {32797, "Rotate 90°CW"}, {32798, "Rotate 90°CCW"}, {0, nullptr},
    {32799, "Sharpen"}, {32800, "Smooth"}, {0, nullptr},
    {32801, "Emboss"},
};

constexpr MenuItemEntry kColour[] = {
    {32788, "Threshold"}, {32789, "Grayscale"}, {0, nullptr},
    {32792, "Invert"}, {0, nullptr},
    {32790, "Histogram"},
};

constexpr MenuItemEntry kMeasure[] = {
    {32803, "Measurement Calibration"}, {0, nullptr},
    {32776, "Line"}, {32777, "Continuous Line"}, {32778, "Dot-Line"}, {0, nullptr},
    {32780, "Radius Circle"}, {32781, "Diameter Circle"}, {32782, "Three Point Circle"},
    {0, nullptr},
    {32783, "Arc"}, {32779, "Polygon"}, {0, nullptr},
    {32784, "Three points Angle"}, {32785, "Four Points Angle"}, {0, nullptr},
    {32820, "Setting"}, {32825, "Clear Calibration data"},
};

// This pop-up has no separators, so each language's position equals its index here.
constexpr MenuItemEntry kLanguage[] = {
    {32814, "English"}, {32813, "Japanese"}, {32816, "Chinese (simplified)"},
    {32815, "Chinese (traditional)"}, {32822, "Korean"}, {32823, "Russian"},
    {32824, "Spanish"},
};

constexpr MenuItemEntry kHelp[] = {
    {32774, "Help"}, {32775, "About"},
};

}  // namespace

// Each span takes its length from its array, so adding an entry needs no count; the outer size 6
// must still match the six pop-ups listed.
const std::array<MenuPopupEntry, 6> kMenu131 = {{
    {"File", kFile},
    {"Image", kImage},
    {"Colour", kColour},
    {"Measurement", kMeasure},
    {"Language", kLanguage},
    {"Help", kHelp},
}};

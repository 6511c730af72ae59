/*
 * Maps string-table ids to UTF-8 text by binary search over a constant array kept sorted by id.
 * StringTableText uses lower_bound to find the first entry whose id is not below the one asked
 * for, and returns that entry's text only when the ids match exactly; otherwise it returns
 * nullptr.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <iterator>

namespace {

struct StringEntry {
    int id;
    const char* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {101, "关于 Lensora Pro(&A)..."},
    {32774, "Help"},
    {32775, "About"},
    {32776, "Measurement Line"},
    {32777, "Measurement Continuous Line"},
    {32778, "Measurement Dot-Line"},
    {32779, "Measurement Polygon"},
    {32780, "Measurement Radius Circle"},
    {32781, "Measurement Diameter Circle"},
    {32782, "Measurement Three Point Circle"},
    {32783, "Measurement Arc"},
    {32784, "Measurement Three points Angle"},
    {32785, "Measurement Four Points Angle"},
    {32786, "Save As"},
    {32787, "Exit"},
    {32788, "Threshold"},
    {32789, "Grayscale"},
    {32790, "Histogram"},
    {32792, "Invert"},
    {32793, "Zoom In"},
    {32794, "Zoom Out"},
    {32795, "Flip Horizontal"},
    {32796, "Flip Vertical"},
    {32797, "Rotate 90°CW"},
    {32798, "Rotate 90°CCW"},
    {32799, "Sharpen"},
    {32800, "Smooth"},
    {32801, "Emboss"},
    {32803, "Measurement Calibration"},
    {32804, "Redo"},
    {32805, "Undo"},
    {32807, "Load"},
    {32813, "Japanese"},
    {32814, "English"},
    {32815, "ChineseT"},
    {32816, "ChineseS"},
    {32820, "Setting"},
    {32821, "Open Folder"},
    {32825, "Clear Calibration data"},
    {32826, "Live Camera"},
    {32827, "Capture"},
    {32828, "Capture and measure"},
    {32840, "Fit to Window"},
};

}  // namespace

const char* StringTableText(int id)
{
    // lower_bound relies on the ascending order, so an entry placed out of order can make nearby
    // ids miss.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringEntry& e, int key) { return e.id < key; });
    // The end check comes before the dereference; for example, id 40000 runs past the last entry,
    // 32840. A gap gives nullptr too: id 32791 lands on 32792, which is a different id.
    if (it == std::end(kStrings) || it->id != id)
        return nullptr;
    return it->text;
}

/*
 * Holds the menu-text table and applies it to menus that are already built. Each row names a menu
 * (-1 for the bar itself), an item position, a command id, a lookup key and an English default.
 * ReplaceMenuTexts walks the rows in order and sets each item's text from LookUpText with the
 * row's key and default. Only texts change, so the items must already sit at the positions the
 * table lists; any row whose menu or position does not match is skipped.
 */
#include "settings/menu_texts.h"

#include "settings/text_lookup.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The same capacity is passed to LookUpText for every row.
constexpr int kLookUpCapacity = 128;

// Rows with menu -1 and command id 0 are the pop-up titles, indexed by their position on the bar.
// Gaps in a pop-up's positions (File skips 2, 4 and 7) are items the table leaves alone. A key
// need not match its default, for example "Rilievo" with "Emboss". The Language rows use the same
// command ids as kLanguageCommands.
constexpr MenuTextEntry kMenuTexts[] = {
    {-1, 0, 0, "File", "File"},
    {0, 0, 32807, "Load", "Load..."},
    {0, 1, 32821, "Open Folder", "Open Folder"},
    {0, 3, 32786, "Save As", "Save As"},
    {0, 5, 32805, "Undo", "Undo"},
    {0, 6, 32804, "Redo", "Redo"},
    {0, 8, 32787, "Exit", "Exit"},
    {-1, 1, 0, "Image", "Image"},
    {1, 0, 32793, "Zoom In", "Zoom In"},
    {1, 1, 32794, "Zoom Out", "Zoom Out"},
    {1, 3, 32795, "Flip Horizontal", "Flip Horizontal"},
    {1, 4, 32796, "Flip Vertical", "Flip Vertical"},
    {1, 6, 32797, "Clockwise Rotation", "Rotate 90°W"},
    {1, 7, 32798, "Anti-Clockwise Rotation", "Rotate 90°CW"},
    {1, 9, 32799, "Sharpen", "Sharp"},
    {1, 10, 32800, "Smooth", "Soft"},
    {1, 12, 32801, "Rilievo", "Emboss"},
    {-1, 2, 0, "Colour", "Colour"},
    {2, 0, 32788, "Black-Write Image", "Threshold"},
    {2, 1, 32789, "Grayscale", "Grayscale"},
    {2, 3, 32792, "Invert", "Invert"},
    {2, 5, 32790, "Histogram", "Histogram"},
    {-1, 3, 0, "Measurement", "Measurement"},
    {3, 0, 32803, "Measurement Calibration", "Measurement Calibration"},
    {3, 2, 32776, "Measurement Line", "Measurement Line"},
    {3, 3, 32777, "Measurement Continuous Line", "Measurement Continuous Line"},
    {3, 4, 32778, "Measurement Dot-Line", "Measurement Dot-Line"},
    {3, 6, 32780, "Measurement Radius Circle", "Measurement Radius Circle"},
    {3, 7, 32781, "Measurement Diameter Circle", "Measurement Diameter Circle"},
    {3, 8, 32782, "Measurement Three Point Circle", "Measurement Three Point Circle"},
    {3, 10, 32783, "Measurement Arc", "Measurement Arc"},
    {3, 11, 32779, "Measurement Polygon", "Measurement Polygon"},
    {3, 13, 32784, "Measurement Three points Angle", "Measurement Three points Angle"},
    {3, 14, 32785, "Measurement Four Points Angle", "Measurement Four Points Angle"},
    {3, 16, 32820, "Setting", "Setting"},
    {3, 17, 32825, "Clear Calibration data", "Clear Calibration data"},
    {-1, 4, 0, "Language", "Language"},
    {4, 0, 32814, "English", "English(English)"},
    {4, 1, 32813, "Japanese", "Japanese(Japanese)"},
    {4, 2, 32816, "ChineseS", "ChineseS(ChineseS)"},
    {4, 3, 32815, "ChineseT", "ChineseT(ChineseT)"},
    {4, 4, 32822, "Korean", "Korean(Korean)"},
    {4, 5, 32823, "Russian", "Russian(Russian)"},
    {4, 6, 32824, "Spanish", "Spanish(Spanish)"},
    {-1, 5, 0, "Help", "Help"},
    {5, 0, 32774, "Help", "Help"},
    {5, 1, 32775, "About", "About"},
};

}  // namespace

std::span<const MenuTextEntry> MenuTextTable()
{
    return kMenuTexts;
}

void ReplaceMenuTexts(QMenuBar* bar, const std::array<QMenu*, 6>& popups)
{
    for (const MenuTextEntry& row : kMenuTexts) {
        QWidget* menu = nullptr;
        // For -1 the bar's actions are its pop-up titles. A menu index above 5 or a null pop-up
        // leaves menu null, and the row is skipped.
        if (row.menu < 0)
            menu = bar;
        else if (row.menu < static_cast<int>(popups.size()))
            menu = popups[static_cast<size_t>(row.menu)];
        if (menu == nullptr)
            continue;
        const QList<QAction*> items = menu->actions();
        // A position past the end, or one that lands on a separator, is skipped so the text cannot
        // go to the wrong item.
        if (row.position >= items.size() || items[row.position]->isSeparator())
            continue;
        const QString key = QString::fromUtf8(row.key);
        items[row.position]->setText(
            LookUpText(key, kLookUpCapacity, QString::fromUtf8(row.defaultText)));
    }
}

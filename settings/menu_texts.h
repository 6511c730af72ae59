// The main menu's language texts: which item gets which key and English default.
#pragma once

#include <array>
#include <span>

class QMenu;
class QMenuBar;

// menu: -1 for the menu bar (its pop-ups), 0 to 5 for the pop-ups File, Image, Colour,
// Measurement, Language, Help. position counts separators. key and defaultText are UTF-8.
struct MenuTextEntry {
    int menu;
    int position;
    int commandId;  // 0 for a pop-up
    const char* key;
    const char* defaultText;
};

std::span<const MenuTextEntry> MenuTextTable();

// Replaces, row by row, the text of the item at each position by LookUpText(key, 128,
// default). Each item keeps its command id and pop-up; a missing menu or position is skipped.
void ReplaceMenuTexts(QMenuBar* bar, const std::array<QMenu*, 6>& popups);

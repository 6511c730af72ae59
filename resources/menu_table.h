// The main menu (menu 131) as one table: each row carries its pop-up, its position, its command
// id, the language key of its text and the text shown when the language file has no such key.
#pragma once

#include <span>

// popup: -1 for a pop-up of the menu bar itself (position 0 to 5), else the pop-up 0 to 5
// (File, Image, Colour, Measurement, Language, Help) that holds the item. position counts
// separators. A separator has command id 0 and no key or text. key and defaultText are UTF-8.
struct MenuRow {
    int popup;
    int position;
    int commandId;
    const char* key;
    const char* defaultText;
};

inline constexpr int kMenuPopupCount = 6;

// The rows in the order the menu is built: the six pop-ups of the bar, then the items of pop-up
// 0 to 5, each pop-up's items by position.
std::span<const MenuRow> MainMenuTable();

// The keys of a menu command in Qt's portable key text ("Ctrl+O"); the first is the one the
// menu shows beside the item's text, the others work as well. Unused places are null.
struct MenuShortcut {
    int commandId;
    const char* keys[3];
};

// Every command that has keys, once.
std::span<const MenuShortcut> MenuShortcutTable();

// Menu 131: six pop-ups whose items sit at fixed positions (separators count as positions).
#pragma once

#include <array>
#include <span>

// One item of a pop-up; commandId 0 is a separator. text is UTF-8 and is only a placeholder:
// every caption shown is replaced by the looked-up language text when the menu is built.
struct MenuItemEntry {
    int commandId;
    const char* text;
};

struct MenuPopupEntry {
    const char* text;
    std::span<const MenuItemEntry> items;
};

// Pop-ups 0 to 5: File, Image, Colour, Measurement, Language, Help.
extern const std::array<MenuPopupEntry, 6> kMenu131;

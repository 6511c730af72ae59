// Building the main menu from its table (resources/menu_table.h).
#pragma once

#include <array>

class QMenu;
class QMenuBar;
class QAction;

// A new, parentless menu bar with the six pop-ups of the menu table and their default texts
// and keys, stored in popups. Each item's action carries its command id as its data; the
// caller connects the actions to their handlers.
QMenuBar* BuildMenuBar(std::array<QMenu*, 6>& popups);

// Replaces, row by row of the menu table, the text at each position by LookUpText(key, 128,
// default text). Each item keeps its command id and pop-up; a missing menu or position and the
// separators are skipped.
void ReplaceMenuTexts(QMenuBar* bar, const std::array<QMenu*, 6>& popups);

// The action of command id in menu, or nullptr.
QAction* FindMenuItem(const QMenu* menu, int commandId);

// Building the main menu from its table (resources/menu_table.h).
#pragma once

#include <array>
#include <functional>

class QMenu;
class QMenuBar;
class QAction;
class QObject;

// A new, parentless menu bar with the six pop-ups of the menu table and their default texts,
// stored in popups. Choosing an item calls onCommand with its command id once the menu has
// closed.
QMenuBar* BuildMenuBar(std::array<QMenu*, 6>& popups, QObject* context,
                       const std::function<void(int)>& onCommand);

// Replaces, row by row of the menu table, the text at each position by LookUpText(key, 128,
// default text). Each item keeps its command id and pop-up; a missing menu or position and the
// separators are skipped.
void ReplaceMenuTexts(QMenuBar* bar, const std::array<QMenu*, 6>& popups);

// The action of command id in menu, or nullptr.
QAction* FindMenuItem(const QMenu* menu, int commandId);

// Building the main menu from menu table 131.
#pragma once

#include <array>
#include <functional>

class QMenu;
class QMenuBar;
class QAction;
class QObject;

// A new, parentless menu bar with the six pop-ups of menu 131 (placeholder captions), stored
// in popups. Choosing an item calls onCommand with its command id once the menu has closed.
QMenuBar* BuildMenuBar(std::array<QMenu*, 6>& popups, QObject* context,
                       const std::function<void(int)>& onCommand);

// The action of command id in menu, or nullptr.
QAction* FindMenuItem(const QMenu* menu, int commandId);

// The main window's commands: each command id of the menu, the toolbar and the player buttons
// with the handler that runs it, and the sets of commands and controls that change together.
// Texts, keys and positions of the menu items live in resources/menu_table.h alone.
#pragma once

#include <array>
#include <span>

class CMainDlg;

// A command id and the window's handler of it.
struct CommandHandler {
    int id;
    void (CMainDlg::*handler)();
};

// The handler of command id in commands, or nullptr.
const CommandHandler* FindCommand(std::span<const CommandHandler> commands, int id);

// The command set: the menu items and toolbar buttons that DisableCommands greys and
// EnableCommands restores. Not in it: 32825 and the languages 32822, 32823, 32824.
inline constexpr std::array<int, 37> kCommandSet = {
    32807, 32821, 32786, 32805, 32804, 32787,                                // File
    32793, 32794, 32795, 32796, 32797, 32798, 32799, 32800, 32801,           // Image
    32788, 32789, 32792, 32790,                                              // Colour
    32803, 32776, 32777, 32778, 32780, 32781, 32782, 32783, 32779, 32784,    // Measurement
    32785, 32820,
    32814, 32813, 32816, 32815,                                              // Language
    32774, 32775,                                                            // Help
};

// Controls shown and hidden by the two display modes (the picture view goes with 1002).
inline constexpr std::array<int, 1> kPictureModeShown = {1002};
inline constexpr std::array<int, 9> kPictureModeHidden = {1041, 1042, 1040, 1043, 1044,
                                                          1045, 1046, 1047, 1048};
inline constexpr std::array<int, 8> kVideoModeShown = {1041, 1042, 1040, 1044,
                                                       1045, 1046, 1047, 1048};
inline constexpr std::array<int, 2> kVideoModeHidden = {1002, 1043};

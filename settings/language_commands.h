// The Language menu's commands: which language each one chooses.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

struct LanguageCommand {
    int commandId;
    uint32_t primary;  // primary language id
    uint32_t sub;      // sub-language id
};

inline constexpr std::array<LanguageCommand, 7> kLanguageCommands = {{
    {32814, 9, 0},   // English
    {32813, 17, 0},  // Japanese
    {32816, 4, 2},   // Chinese, Simplified
    {32815, 4, 1},   // Chinese, Traditional
    {32822, 18, 0},  // Korean
    {32823, 25, 0},  // Russian
    {32824, 10, 0},  // Spanish
}};

// The entry of a command id, or nullptr.
const LanguageCommand* FindLanguageCommand(int commandId);

// Switches the language in four steps: clears g_langFile and helpPath; chooses the language
// file of the command's pair in moduleDir (and helpPath); runs applyMenuTexts; stores the pair.
void SwitchLanguage(const LanguageCommand& command, const QString& moduleDir, QString& helpPath,
                    const std::function<void()>& applyMenuTexts);

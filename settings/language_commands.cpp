/*
 * Finds Language menu commands in kLanguageCommands and applies one: choose the file, refresh the
 * menu texts, then store the pair.
 */
#include "settings/language_commands.h"

#include "settings/language_choice.h"
#include "settings/settings_store.h"
#include "settings/text_lookup.h"

const LanguageCommand* FindLanguageCommand(int commandId)
{
    for (const LanguageCommand& command : kLanguageCommands) {
        if (command.commandId == commandId)
            return &command;
    }
    return nullptr;
}

void SwitchLanguage(const LanguageCommand& command, const QString& moduleDir, QString& helpPath,
                    const std::function<void()>& applyMenuTexts)
{
    g_langFile.clear();
    helpPath.clear();
    ChooseLanguageFile(moduleDir, command.primary, command.sub, helpPath);
    // This runs after the new file is chosen, so the refreshed texts come from the new language. A
    // null callback is skipped.
    if (applyMenuTexts)
        applyMenuTexts();
    WriteLanguage(command.primary, command.sub);
}

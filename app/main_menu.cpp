/*
 * Builds the main menu bar from the rows of MainMenuTable, and later walks the same rows again to
 * swap in looked-up texts. A row with a negative popup makes a top-level menu in slot position of
 * popups. Any other row adds either a separator (command 0) or an action to the pop-up it names.
 * That action carries its command id as data and gets the keys MenuShortcutTable lists for the id.
 * ReplaceMenuTexts finds items again by position, and FindMenuItem finds them by that data.
 */
#include "app/main_menu.h"

#include "resources/menu_table.h"
#include "settings/text_lookup.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {
// Capacity of a looked-up menu text in UTF-16 units including the terminator.
constexpr int kLookUpCapacity = 128;

QList<QKeySequence> ShortcutsOf(int commandId)
{
    QList<QKeySequence> keys;
    // Every table entry with this command id adds its non-null key texts in table order, so one
    // command can have several shortcuts. The key texts are parsed in PortableText form, which
    // uses the platform-independent key names.
    for (const MenuShortcut& shortcut : MenuShortcutTable()) {
        if (shortcut.commandId != commandId)
            continue;
        for (const char* text : shortcut.keys) {
            if (text != nullptr)
                keys.append(QKeySequence::fromString(QString::fromLatin1(text),
                                                     QKeySequence::PortableText));
        }
    }
    return keys;
}

}  // namespace

QMenuBar* BuildMenuBar(std::array<QMenu*, 6>& popups)
{
    auto* bar = new QMenuBar;
    bar->setNativeMenuBar(false);
    bar->setObjectName(QStringLiteral("menu131"));
    popups.fill(nullptr);
    // Row order matters: a pop-up's own row must come before its items. Otherwise popups still
    // holds nullptr for it and those items are dropped.
    for (const MenuRow& row : MainMenuTable()) {
        if (row.popup < 0) {
            QMenu* popup = bar->addMenu(QString::fromUtf8(row.defaultText));
            popup->setObjectName(QStringLiteral("popup%1").arg(row.position));
            if (row.position < static_cast<int>(popups.size()))
                popups[static_cast<size_t>(row.position)] = popup;
            continue;
        }
        QMenu* popup = row.popup < static_cast<int>(popups.size())
                           ? popups[static_cast<size_t>(row.popup)]
                           : nullptr;
        if (popup == nullptr)
            continue;
        if (row.commandId == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(QString::fromUtf8(row.defaultText));
        const int id = row.commandId;
        action->setData(id);
        // The menu shows the first key beside the text; the item's text itself stays as the
        // language file gives it.
        action->setShortcuts(ShortcutsOf(id));
    }
    return bar;
}

void ReplaceMenuTexts(QMenuBar* bar, const std::array<QMenu*, 6>& popups)
{
    for (const MenuRow& row : MainMenuTable()) {
        if (row.key == nullptr)
            continue;
        QWidget* menu = nullptr;
        if (row.popup < 0)
            menu = bar;
        else if (row.popup < static_cast<int>(popups.size()))
            menu = popups[static_cast<size_t>(row.popup)];
        if (menu == nullptr)
            continue;
        const QList<QAction*> items = menu->actions();
        // Positions count separators, since actions() lists them. A row past the end, or one that
        // lands on a separator, is left alone.
        if (row.position >= items.size() || items[row.position]->isSeparator())
            continue;
        items[row.position]->setText(LookUpText(QString::fromUtf8(row.key), kLookUpCapacity,
                                                QString::fromUtf8(row.defaultText)));
    }
}

QAction* FindMenuItem(const QMenu* menu, int commandId)
{
    if (menu == nullptr)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == commandId)
            return action;
    }
    return nullptr;
}

#include "app/main_menu.h"

#include "resources/menu_131.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

QMenuBar* BuildMenuBar(std::array<QMenu*, 6>& popups, QObject* context,
                       const std::function<void(int)>& onCommand)
{
    auto* bar = new QMenuBar;
    bar->setNativeMenuBar(false);
    bar->setObjectName(QStringLiteral("menu131"));
    for (size_t i = 0; i < popups.size(); ++i) {
        const MenuPopupEntry& entry = kMenu131[i];
        QMenu* popup = bar->addMenu(QString::fromUtf8(entry.text));
        popup->setObjectName(QStringLiteral("popup%1").arg(i));
        for (const MenuItemEntry& item : entry.items) {
            if (item.commandId == 0) {
                popup->addSeparator();
                continue;
            }
            QAction* action = popup->addAction(QString::fromUtf8(item.text));
            const int id = item.commandId;
            action->setData(id);
            // Queued: a command may rebuild the menu, which must not happen inside it.
            QObject::connect(action, &QAction::triggered, context,
                             [onCommand, id] { onCommand(id); }, Qt::QueuedConnection);
        }
        popups[i] = popup;
    }
    return bar;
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

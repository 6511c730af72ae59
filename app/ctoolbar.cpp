/*
 * Builds a toolbar of checkable, icon-only buttons from a list of command ids. For each id it
 * keeps a state word of ToolButtonState flags in m_states, beside the button's action in
 * m_actions. SetState and PressButton write that word and mirror it onto the action's enabled and
 * checked flags; a click re-applies the stored word. Tooltips are not stored: an event filter on
 * each button asks the owner through toolTipRequested each time one is about to show.
 */
#include "app/ctoolbar.h"

#include "resources/toolbar_211.h"

#include <QAction>
#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QToolButton>
#include <QToolTip>

CToolBar::CToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("toolbar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(kToolbarButtonWidth, kToolbarButtonHeight));
}

bool CToolBar::LoadToolBar(std::span<const int> entries)
{
    if (entries.empty())
        return false;
    for (int id : entries) {
        // Separators are recorded as 0 too, so Entries matches the toolbar's layout. On a missing
        // icon the method returns with the earlier buttons still added and recorded.
        m_entries.append(id);
        if (id == 0) {
            addSeparator();
            continue;
        }
        const QString iconPath = QStringLiteral(":/icons/toolbar/%1.svg").arg(id);
        if (!QFile::exists(iconPath))
            return false;
        QAction* action = addAction(QIcon(iconPath), QString());
        action->setData(id);
        action->setCheckable(true);
        // Connected first, so before the command: a click never changes the pressed state by
        // itself, the command decides.
        connect(action, &QAction::triggered, this, [this, id, action] {
            action->setChecked(m_states.value(id) & (TBSTATE_CHECKED | TBSTATE_PRESSED));
        });
        m_actions.insert(id, action);
        m_states.insert(id, TBSTATE_ENABLED);
        // widgetForAction finds the button only after addAction has put the action on the toolbar.
        // The filter routes that button's ToolTip events to eventFilter.
        if (QWidget* button = widgetForAction(action)) {
            button->setObjectName(QStringLiteral("tb%1").arg(id));
            button->installEventFilter(this);
        }
    }
    return true;
}

bool CToolBar::SetState(int id, unsigned state)
{
    QAction* action = m_actions.value(id);
    if (action == nullptr)
        return false;
    m_states.insert(id, state);
    // Indeterminate overrides enabled: a state of TBSTATE_ENABLED | TBSTATE_INDETERMINATE (0x14)
    // leaves the action disabled. Checked and pressed both show as checked.
    action->setEnabled((state & TBSTATE_ENABLED) && !(state & TBSTATE_INDETERMINATE));
    action->setChecked(state & (TBSTATE_CHECKED | TBSTATE_PRESSED));
    return true;
}

bool CToolBar::PressButton(int id, bool press)
{
    const unsigned state = GetState(id);
    return SetState(id, press ? state | TBSTATE_PRESSED : state & ~unsigned(TBSTATE_PRESSED));
}

unsigned CToolBar::GetState(int id) const
{
    return m_states.value(id, 0);
}

QAction* CToolBar::Action(int id) const
{
    return m_actions.value(id);
}

QList<int> CToolBar::Entries() const
{
    return m_entries;
}

bool CToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* button = qobject_cast<QToolButton*>(watched);
        if (button != nullptr && button->defaultAction() != nullptr) {
            auto* help = static_cast<QHelpEvent*>(event);
            ToolTipRequest request;
            request.id = button->defaultAction()->data().toInt();
            request.globalPos = help->globalPos();
            request.widget = button;
            // Receivers fill request.text during the emit, so it is read right after. Returning
            // true consumes the event, so the button's own tooltip never shows.
            emit toolTipRequested(&request);
            if (request.text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(request.globalPos, request.text, button);
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

// The main window's toolbar: one button per command id of toolbar 211, each with its own
// state, and tooltips asked for at each showing. The window connects each button's action
// (Action(id)) to its handler.
#pragma once

#include <QHash>
#include <QPoint>
#include <QString>
#include <QToolBar>

#include <span>

class QAction;

// Button states; a state is a combination of these flags.
enum ToolButtonState : unsigned {
    TBSTATE_CHECKED = 0x01,
    TBSTATE_PRESSED = 0x02,
    TBSTATE_ENABLED = 0x04,
    TBSTATE_INDETERMINATE = 0x10,  // greyed, takes no clicks
};

// A tooltip being asked for: the button's command id and where the pointer is. The receiver
// fills in text; an empty text shows no tooltip.
struct ToolTipRequest {
    int id = 0;
    QPoint globalPos;
    QWidget* widget = nullptr;
    QString text;
};

class CToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBar(QWidget* parent = nullptr);

    // Creates the buttons of entries (command ids, 0 for a separator) in order, with their
    // icons ":/icons/toolbar/<id>.svg". False when entries is empty or an icon is missing.
    bool LoadToolBar(std::span<const int> entries);

    // Sets the state of the button of command id; false when no button has that id.
    bool SetState(int id, unsigned state);
    // Shows the button of command id pressed or released (its other state flags stay); false
    // when no button has that id.
    bool PressButton(int id, bool press);
    // The state of the button of command id; 0 when there is none.
    unsigned GetState(int id) const;
    QAction* Action(int id) const;
    // Command ids of the entries in order, 0 for each separator.
    QList<int> Entries() const;

signals:
    // Sent, synchronously, when a button's tooltip is about to show.
    void toolTipRequested(ToolTipRequest* request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<int, QAction*> m_actions;
    QHash<int, unsigned> m_states;
    QList<int> m_entries;
};

/*
 * Produces tooltip texts by looking up language-file keys with English defaults and cutting them
 * to 79 characters. Toolbar tips come from the string table entry of a command id, control tips
 * from kControlTips. SetControlToolTip attaches a small child QObject that re-reads the text at
 * every ToolTip event. That way the tip follows a language change with no outside call.
 */
#include "app/tooltip_text.h"

#include "resources/ids.h"
#include "resources/string_table.h"
#include "settings/text_lookup.h"

#include <QEvent>
#include <QWidget>

namespace {
// Capacities in UTF-16 units including the terminator.
constexpr int kLookUpCapacity = 128;
constexpr int kToolTipCapacity = 80;

struct ControlTip {
    int id;
    const char* key;
    const char* english;
};

constexpr ControlTip kControlTips[] = {
    {IDC_PLAY, "PlayerPlayTip", "Play the clip"},
    {IDC_PAUSE, "PlayerPauseTip", "Pause the clip"},
    {IDC_STOP, "PlayerStopTip", "Stop and go back to the start"},
    {IDC_FIRST, "PlayerFirstTip", "Go to the start of the clip"},
    {IDC_BACK, "PlayerBackTip", "Back 2 seconds"},
    {IDC_FORWARD, "PlayerForwardTip", "Forward 2 seconds"},
    {IDC_LAST, "PlayerLastTip", "Go to the end of the clip"},
    {IDC_SCALE_EDIT, "MagnificationTip",
     "Magnification typed, used when the picture has no calibration"},
    {IDC_CALIBRATION_EDIT, "CalibrationFactorTip",
     "Calibration factor of this picture, used instead of the magnification"},
};

// Sets its widget's tooltip from the language file just before the tooltip shows.
class ControlToolTip : public QObject {
public:
    // Parenting to the widget ties this object's lifetime to it, which is why SetControlToolTip
    // can drop the pointer.
    ControlToolTip(QWidget* widget, int controlId) : QObject(widget), m_controlId(controlId)
    {
        widget->setToolTip(ControlToolTipText(controlId));
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            static_cast<QWidget*>(watched)->setToolTip(ControlToolTipText(m_controlId));
        // Returning false lets the widget go on to show the tooltip just set.
        return false;
    }

private:
    int m_controlId;
};

}  // namespace

QString ToolTipText(int id)
{
    const char* entry = StringTableText(id);
    if (entry == nullptr)
        return {};
    QString key = QString::fromUtf8(entry);
    // Only what follows the first line break is kept; "Open\nOpen a file" gives the key "Open a
    // file".
    const qsizetype newline = key.indexOf(QLatin1Char('\n'));
    if (newline >= 0)
        key = key.mid(newline + 1);
    // The key doubles as its own default, so a key absent from the language file shows the string
    // table text itself.
    return LookUpText(key, kLookUpCapacity, key).left(kToolTipCapacity - 1);
}

QString ControlToolTipText(int controlId)
{
    for (const ControlTip& tip : kControlTips) {
        if (tip.id == controlId)
            return LookUpText(QString::fromLatin1(tip.key), kLookUpCapacity,
                              QString::fromLatin1(tip.english))
                .left(kToolTipCapacity - 1);
    }
    return {};
}

void SetControlToolTip(QWidget* widget, int controlId)
{
    new ControlToolTip(widget, controlId);
}

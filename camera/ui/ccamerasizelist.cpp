/*
 * A combo box that keeps its own copy of the modes beside the entries and remembers, in m_shown,
 * the entry last shown or chosen. SetModes refills it silently. A user activation emits modeChosen
 * only for a valid entry that differs from m_shown.
 */
#include "camera/ui/ccamerasizelist.h"

#include "camera/camera_mode.h"

CCameraSizeList::CCameraSizeList(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cameraSizeList"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The live view keeps the keyboard (Space captures); the list is used with the mouse.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Activating the entry already shown emits nothing.
        if (index < 0 || index >= static_cast<int>(m_modes.size()) || index == m_shown)
            return;
        m_shown = index;
        emit modeChosen(m_modes[static_cast<size_t>(index)]);
    });
}

void CCameraSizeList::SetModes(const std::vector<CameraMode>& modes, const CameraMode& current)
{
    // The blocker keeps the clear, the additions and the new current index from emitting the
    // combo's own signals.
    const QSignalBlocker blocker(this);
    m_modes = modes;
    clear();
    int selected = 0;
    for (size_t i = 0; i < modes.size(); ++i) {
        addItem(EntryText(modes[i]));
        // With equal modes listed twice the last match wins; with no match, entry 0 stays
        // selected.
        if (modes[i] == current)
            selected = static_cast<int>(i);
    }
    // An empty list gives index -1, so no entry is shown.
    m_shown = modes.empty() ? -1 : selected;
    setCurrentIndex(m_shown);
    adjustSize();
}

CameraMode CCameraSizeList::CurrentMode() const
{
    const int index = currentIndex();
    if (index < 0 || index >= static_cast<int>(m_modes.size()))
        return {};
    return m_modes[static_cast<size_t>(index)];
}

QString CCameraSizeList::EntryText(const CameraMode& mode)
{
    return ModeSizeText(mode) + QStringLiteral("  ") + ModeRateText(mode);
}

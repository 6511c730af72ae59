// The list of a camera's capture modes shown over the live view, one entry per mode as
// "1280X720  30 fps", from which the user picks the size the live view runs at.
#pragma once

#include "camera/camera_device.h"

#include <QComboBox>

#include <vector>

class CCameraSizeList : public QComboBox {
    Q_OBJECT
public:
    explicit CCameraSizeList(QWidget* parent = nullptr);

    // Lists modes in their order and selects current (the first entry when current is not
    // among them). Emits nothing.
    void SetModes(const std::vector<CameraMode>& modes, const CameraMode& current);
    const std::vector<CameraMode>& Modes() const { return m_modes; }
    // The mode of the selected entry; a default mode when the list is empty.
    CameraMode CurrentMode() const;

    // The text of an entry: size and rate in the C locale.
    static QString EntryText(const CameraMode& mode);

signals:
    // The user chose an entry other than the one selected before.
    void modeChosen(const CameraMode& mode);

private:
    std::vector<CameraMode> m_modes;
    int m_shown = -1;
};

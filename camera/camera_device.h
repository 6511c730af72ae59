// A video capture device as the live view sees it: an id to open it by, the name it shows and
// the capture modes it offers that the program can turn into BGR pictures.
#pragma once

#include <QMetaType>
#include <QString>

#include <vector>

// One capture mode: a frame size in pixels and a frame rate of fpsNumerator / fpsDenominator
// frames per second (a numerator of 0: the device does not say).
struct CameraMode {
    int width = 0;
    int height = 0;
    int fpsNumerator = 0;
    int fpsDenominator = 1;

    friend bool operator==(const CameraMode&, const CameraMode&) = default;
};

// A device. `id` opens it through the camera source that listed it (for cameras found through
// the system's video devices it is the device node, e.g. "/dev/video0", which may change when
// the camera is plugged in again; `name` is what to remember a camera by). `modes` holds only
// the modes the program can convert, largest first; it is empty for a device that offers none.
struct CameraDevice {
    QString id;
    QString name;
    std::vector<CameraMode> modes;

    friend bool operator==(const CameraDevice&, const CameraDevice&) = default;
};

Q_DECLARE_METATYPE(CameraMode)
Q_DECLARE_METATYPE(CameraDevice)

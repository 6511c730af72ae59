// Choosing and describing capture modes (pure functions).
#pragma once

#include "camera/camera_device.h"

#include <QString>

#include <optional>
#include <vector>

// Frames per second of the mode; 0 when its rate is unknown or not positive.
double ModeFps(const CameraMode& mode);

// The largest offered size (by pixel count) at 15 frames per second or more; when none reaches
// 15, the largest. Among modes of the same pixel count the higher rate wins, then the earlier
// one. nullopt when modes is empty.
std::optional<CameraMode> BestMode(const std::vector<CameraMode>& modes);

// "1280X720".
QString ModeSizeText(const CameraMode& mode);

// The rate with up to two decimals, trailing zeros dropped, and the unit, in the C locale:
// "30 fps", "29.97 fps", "7.5 fps"; "0 fps" when the rate is unknown.
QString ModeRateText(const CameraMode& mode);

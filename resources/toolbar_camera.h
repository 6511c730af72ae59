// The camera part of the main window's toolbar, placed after the buttons of toolbar 211: a
// separator, Live Camera, and Capture (shown only while the live view is on). Each button's
// image is ":/icons/toolbar/<command id>.svg", like those of toolbar 211.
#pragma once

#include "resources/ids.h"

#include <array>

inline constexpr std::array<int, 3> kToolbarCamera = {0, ID_FILE_LIVE_CAMERA, ID_FILE_CAPTURE};

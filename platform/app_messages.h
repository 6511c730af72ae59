// Numbers of the program's private messages, carried by CPostedMessage.
#pragma once

#include <cstdint>

// The picture view tells the main window that a calibration distance was entered.
inline constexpr uint32_t WM_APP_CALIBRATED = 0x8005;
// The main window tells the picture view that a camera import begins / has ended.
inline constexpr uint32_t WM_APP_COPY_BEGIN = 0x8006;
inline constexpr uint32_t WM_APP_COPY_END = 0x8007;
// The picture view tells the main window that a measurement was abandoned.
inline constexpr uint32_t WM_APP_MEASURE_END = 0x8008;
// The clip player tells the main window that playback events are waiting.
inline constexpr uint32_t WM_PLAYER_EVENT = 0x414;

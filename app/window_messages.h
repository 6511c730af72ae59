// Numbers of the window messages and control notifications the main window routes through its
// command table. Each names the Qt event or signal that stands in for it.
#pragma once

#include <cstdint>

inline constexpr uint32_t WM_CLOSE = 0x0010;          // QCloseEvent
inline constexpr uint32_t WM_PAINT = 0x000F;          // paint of the window (thumbnail redraw)
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;     // background fill of the client area
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;  // maximised size: the available geometry
inline constexpr uint32_t WM_QUERYDRAGICON = 0x0037;  // the window icon
inline constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;  // double click on the caption
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;     // window menu item chosen
inline constexpr uint32_t WM_TIMER = 0x0113;          // QTimerEvent
inline constexpr uint32_t WM_HSCROLL = 0x0114;        // slider 1042 moved

// Notification codes of the controls.
inline constexpr int EN_CHANGE = 0x0300;          // edit text changed
inline constexpr int NM_DBLCLK = -3;              // double click
inline constexpr int NM_RCLICK = -5;              // right click
inline constexpr int TVN_SELCHANGED = -451;       // tree selection changed
inline constexpr int TTN_NEEDTEXT = -530;         // tooltip text request (tool id 0: the tooltip)

// The system colours the owner-drawn controls paint with, by their numeric index, taken from
// the application's palette.
#pragma once

#include <QColor>

inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOBK = 24;

// The colour of index from QGuiApplication::palette() (active group): face Button, shadow Dark,
// grey text the disabled Text, text ButtonText, highlight Light, dark shadow Shadow, light
// Midlight, tooltip background ToolTipBase, application workspace Mid. Black for any other.
QColor GetSysColor(int index);

// Where the main window's controls sit, as a pure function of the client area's size.
#pragma once

#include <array>

// Control ids of the main window.
inline constexpr int IDC_TREE = 1000;
inline constexpr int IDC_PREVIEW = 1001;
inline constexpr int IDC_VIEW_FRAME = 1002;
inline constexpr int IDC_SCALE_EDIT = 1004;
inline constexpr int IDC_CALIBRATION_EDIT = 1006;
inline constexpr int IDC_PLAY = 1040;
inline constexpr int IDC_VIDEO_FRAME = 1041;
inline constexpr int IDC_SLIDER = 1042;
inline constexpr int IDC_PAUSE = 1043;
inline constexpr int IDC_STOP = 1044;
inline constexpr int IDC_FIRST = 1045;
inline constexpr int IDC_BACK = 1046;
inline constexpr int IDC_FORWARD = 1047;
inline constexpr int IDC_LAST = 1048;
inline constexpr int IDC_STATUS_BAR = 5000;

// One placed control, in pixels of client coordinates. A width and height of kOwnSize mean
// that the control keeps its own size and is only moved.
struct ControlPlacement {
    int id;
    int x;
    int y;
    int width;
    int height;
};

inline constexpr int kOwnSize = -1;

// The 14 placed controls for a client area of clientWidth x clientHeight pixels: tree,
// preview, view frame, video frame, the seven player buttons, slider and the two edits.
// Halves truncate toward zero. The controls below the toolbar start at y = 30.
std::array<ControlPlacement, 14> PlaceControls(int clientWidth, int clientHeight);

// The placement of control id, or nullptr when id is not one of the placed controls.
const ControlPlacement* FindPlacement(const std::array<ControlPlacement, 14>& placements, int id);

// Right edges of the four status bar panes for a client width: 0.1, 0.2 and 0.3 of it
// (truncated toward zero) and -1 for the last pane, which reaches the window's edge.
std::array<int, 4> StatusPaneEdges(int clientWidth);

// Where the main window's controls sit, as a pure function of the client area's size.
#pragma once

#include "resources/ids.h"

#include <array>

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

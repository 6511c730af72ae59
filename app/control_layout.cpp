/*
 * Computes each main-window control's place from the client size alone. PlaceControls builds the
 * whole table, FindPlacement picks one entry by control id, and StatusPaneEdges gives the status
 * bar's pane edges.
 */
#include "app/control_layout.h"

std::array<ControlPlacement, 14> PlaceControls(int w, int h)
{
    // All seven player buttons share this row, 78 pixels above the bottom. Their x is a truncated
    // half of w plus an offset, so for w = 800 the first sits at (800 - 155) / 2 = 322 and the
    // last at 1245 / 2 = 622.
    const int buttonY = h - 78;
    return {{
        {IDC_TREE, 10, 30, 165, h - 240},
        {IDC_PREVIEW, 10, h - 200, 165, 160},
        {IDC_VIEW_FRAME, 180, 30, w - 190, h - 70},
        {IDC_VIDEO_FRAME, w / 2 - 230, h / 2 - 240, 640, 480},
        {IDC_FIRST, (w - 155) / 2, buttonY, kOwnSize, kOwnSize},
        {IDC_BACK, (w - 35) / 2, buttonY, kOwnSize, kOwnSize},
        {IDC_STOP, (w + 85) / 2, buttonY, kOwnSize, kOwnSize},
        {IDC_PLAY, (w + 205) / 2, buttonY, kOwnSize, kOwnSize},
        {IDC_PAUSE, (w + 275) / 2, buttonY, kOwnSize, kOwnSize},
        {IDC_FORWARD, (w + 325) / 2, buttonY, kOwnSize, kOwnSize},
        {IDC_LAST, (w + 445) / 2, buttonY, kOwnSize, kOwnSize},
        {IDC_SLIDER, (w - 165) / 2, h - 110, 360, 25},
        {IDC_SCALE_EDIT, w - 136, 3, 60, 23},
        {IDC_CALIBRATION_EDIT, w - 70, 3, 60, 23},
    }};
}

const ControlPlacement* FindPlacement(const std::array<ControlPlacement, 14>& placements, int id)
{
    // The pointer returned points into placements, so it is valid only while that array lives.
    for (const ControlPlacement& p : placements) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

std::array<int, 4> StatusPaneEdges(int clientWidth)
{
    // The products are truncated toward zero, as a conversion from double does.
    return {static_cast<int>(clientWidth * 0.1), static_cast<int>(clientWidth * 0.2),
            static_cast<int>(clientWidth * 0.3), -1};
}

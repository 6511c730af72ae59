// Formulas of the measurements: pure functions of their arguments, window or picture pixels as
// integers, angles in degrees.
#pragma once

// Vertical distance in pixels between two label lines for a label font of fontSize pixels.
int LabelLineStep(int fontSize);

// Calibration factors: the one in force, and the store of factors per picture number.
#pragma once

// The calibration factor in force (divisor of every length); 0 when there is none.
extern double g_calibrationFactor;

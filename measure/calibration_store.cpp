#include "measure/calibration_store.h"

double g_calibrationFactor = 0.0;

#include "measure/measure_geometry.h"

int LabelLineStep(int fontSize)
{
    struct Step {
        int upTo; // largest font size of the row
        int step;
    };
    static constexpr Step kSteps[] = {
        {13, 12}, {15, 13}, {16, 14}, {19, 16}, {21, 18}, {24, 20}, {27, 22},
        {29, 24}, {32, 26}, {35, 28}, {37, 30}, {48, 36}, {64, 48}, {96, 72},
    };
    for (const Step& row : kSteps) {
        if (fontSize <= row.upTo)
            return row.step;
    }
    return 12; // 97 and larger
}

#include "measure/ui/measure_tool.h"

std::unique_ptr<CMeasureTool> CreateMeasureTool(int /*commandId*/)
{
    // The measurement tools are not part of the program yet: no command selects one.
    return nullptr;
}

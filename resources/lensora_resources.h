// The program's compiled-in resources (icons).
#pragma once

// Registers the icon resources (":/icons/..."); call once before the first icon is loaded.
void InitLensoraResources();

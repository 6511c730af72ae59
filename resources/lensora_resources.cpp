#include "resources/lensora_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitIcons()
{
    Q_INIT_RESOURCE(icons);
}

void InitLensoraResources()
{
    InitIcons();
}

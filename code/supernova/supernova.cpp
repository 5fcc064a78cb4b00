// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "supernova/supernova.h"

int supernova_get_state()
{
    ENGINE_STUB();
    return 0;
}

void supernova_level_init()
{
    ENGINE_STUB();
}

void supernova_process()
{
    ENGINE_STUB();
}

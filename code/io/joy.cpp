// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "io/joy.h"

int joy_init()
{
    ENGINE_STUB();
    return 0;
}

void joy_close()
{
    ENGINE_STUB();
}

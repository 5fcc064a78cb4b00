// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "starfield/starfield.h"

void starfield_init()
{
    ENGINE_STUB();
}

void starfield_shutdown()
{
    ENGINE_STUB();
}

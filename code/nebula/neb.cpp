// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "nebula/neb.h"

void neb2_init()
{
    ENGINE_STUB();
}

void lightning_init()
{
    ENGINE_STUB();
}

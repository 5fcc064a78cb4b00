// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/flak.h"

void flak_level_init()
{
    ENGINE_STUB();
}

void flak_level_end()
{
    ENGINE_STUB();
}

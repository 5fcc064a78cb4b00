// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/muzzleflash.h"

void mflash_init()
{
    ENGINE_STUB();
}

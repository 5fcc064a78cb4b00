// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/muzzleflash.h"

void mflash_init()
{
    ENGINE_STUB();
}

void mflash_level_init()
{
    ENGINE_STUB();
}

void mflash_page_in(bool all)
{
    ENGINE_STUB();
    (void)all;
}

void mflash_level_close()
{
    ENGINE_STUB();
}

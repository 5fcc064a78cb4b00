// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/weapon.h"

void weapon_init()
{
    ENGINE_STUB();
}

void weapon_close()
{
    ENGINE_STUB();
}

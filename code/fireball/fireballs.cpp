// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "fireball/fireballs.h"

void fireball_close()
{
    ENGINE_STUB();
}

void fireball_level_close()
{
    ENGINE_STUB();
}

void fireball_level_init()
{
    ENGINE_STUB();
}

void fireball_page_in()
{
    ENGINE_STUB();
}

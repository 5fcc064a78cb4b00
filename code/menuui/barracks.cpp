// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/barracks.h"

void barracks_init()
{
    ENGINE_STUB();
}

void barracks_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void barracks_close()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/credits.h"

void credits_init()
{
    ENGINE_STUB();
}

void credits_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void credits_close()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/gameplayhelp.h"

void gameplay_help_init()
{
    ENGINE_STUB();
}

void gameplay_help_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

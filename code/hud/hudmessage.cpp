// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudmessage.h"

void scrollback_screen_init()
{
    ENGINE_STUB();
}

void scrollback_screen_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void scrollback_screen_close()
{
    ENGINE_STUB();
}

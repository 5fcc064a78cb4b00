// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "controlconfig/hotkeyscreen.h"

void hotkey_screen_init()
{
    ENGINE_STUB();
}

void hotkey_screen_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void hotkey_screen_close()
{
    ENGINE_STUB();
}

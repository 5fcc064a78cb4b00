// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missionweaponchoice.h"

void weapon_select_init()
{
    ENGINE_STUB();
}

void weapon_select_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

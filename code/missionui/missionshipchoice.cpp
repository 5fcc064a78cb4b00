// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missionshipchoice.h"

void ship_select_init()
{
    ENGINE_STUB();
}

void ship_select_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void ss_quick_start_ship(int flag)
{
    ENGINE_STUB();
    (void)flag;
}

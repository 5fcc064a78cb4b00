// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/readyroom.h"

ubyte Campaign_room_no_campaigns = 0;

void sim_room_init()
{
    ENGINE_STUB();
}

void sim_room_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void sim_room_close()
{
    ENGINE_STUB();
}

void campaign_room_init()
{
    ENGINE_STUB();
}

void campaign_room_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void campaign_room_close()
{
    ENGINE_STUB();
}

int readyroom_continue_campaign()
{
    ENGINE_STUB();
    return -1;
}

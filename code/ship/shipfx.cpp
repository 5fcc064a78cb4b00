// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/shipfx.h"

void shipfx_start_warp_out(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void shipfx_fire_light_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void shipfx_split_level_init()
{
    ENGINE_STUB();
}

void shipfx_engine_wash_level_init()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "radar/radar.h"

void radar_add_contact(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void radar_frame_start()
{
    ENGINE_STUB();
}

void radar_level_reset()
{
    ENGINE_STUB();
}

void radar_preload_bitmaps()
{
    ENGINE_STUB();
}

void radar_frame_draw(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

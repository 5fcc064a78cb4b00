// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/shockwave.h"

void shockwave_delete(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void shockwave_render(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void shockwave_level_init()
{
    ENGINE_STUB();
}

void shockwave_page_in()
{
    ENGINE_STUB();
}

void shockwave_level_close()
{
    ENGINE_STUB();
}

void shockwave_move_all(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "fireball/fireballs.h"

fireball Fireballs[MAX_FIREBALLS];

void fireball_delete(object *obj)
{
    ENGINE_STUB();
    if (obj->instance >= 0 && obj->instance < MAX_FIREBALLS) {
        Fireballs[obj->instance].objnum = -1;
    }
}

void fireball_process_pre(object *obj, float frametime)
{
    ENGINE_STUB();
    (void)obj;
    (void)frametime;
}

void fireball_process_post(object *obj, float frametime)
{
    ENGINE_STUB();
    (void)obj;
    (void)frametime;
}

void fireball_render(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

int fireball_is_perishable(object *obj)
{
    ENGINE_STUB();
    (void)obj;
    return 0;
}

float fireball_life_left_fraction(object *obj)
{
    ENGINE_STUB();
    (void)obj;
    return 0.0f;
}

void fireball_close()
{
    ENGINE_STUB();
}

void fireball_level_close()
{
    ENGINE_STUB();
}

void fireball_level_init()
{
    ENGINE_STUB();
}

void fireball_page_in()
{
    ENGINE_STUB();
}

int Ambrith_warp_used = 0;

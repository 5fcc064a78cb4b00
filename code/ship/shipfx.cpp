// Ship effects still to be built (break-up, debris, sparks and arcs, sun
// shadows): each keeps the contract in its header with the simplest honest
// body. The warps live in shipfxwarp.cpp, the engine wash in
// shipfxwash.cpp, the fire lights and the cloak in shipfxcloak.cpp.

#include "ship/shipfx.h"
#include "weapon/shockwave.h"
#include "ship/ship.h"

void shipfx_split_level_init()
{
    ENGINE_STUB();
}

void shipfx_arcs_frame(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

void shipfx_emit_spark_particles(int shipnum, int spark, float frametime)
{
    ENGINE_STUB();
    (void)shipnum;
    (void)spark;
    (void)frametime;
}

void shipfx_subsys_destroyed_effects(object *objp, ship *shipp, ship_subsys *ss, const vec3d *exp_center)
{
    ENGINE_STUB();
    (void)objp;
    (void)shipp;
    (void)ss;
    (void)exp_center;
}

void shipfx_debris_burst(object *objp, int model_num, int submodel_num, int count, const vec3d *exp_center)
{
    ENGINE_STUB();
    (void)objp;
    (void)model_num;
    (void)submodel_num;
    (void)count;
    (void)exp_center;
}

int shipfx_break_apart(object *objp)
{
    ENGINE_STUB();
    // Until halves exist the ship takes the one-piece end: no split record.
    (void)objp;
    return 1;
}

int shipfx_split_frame(ship *shipp, float frametime)
{
    ENGINE_STUB();
    (void)shipp;
    (void)frametime;
    return 1;
}

void shipfx_split_sound(float radius, const vec3d *pos, int sound_handles[2])
{
    ENGINE_STUB();
    (void)radius;
    (void)pos;
    (void)sound_handles;
}

void shipfx_death_shockwaves(ship *shipp, const shockwave_params *sw)
{
    ENGINE_STUB();
    // Until the chain exists: one shockwave of the request at the ship.
    if (!shipp || !sw || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    shockwave_create(shipp->objnum, &obj_array[shipp->objnum].pos, sw, SW_SHIP_DEATH);
}

bool shipfx_in_sun_shadow(const object *objp)
{
    ENGINE_STUB();
    (void)objp;
    return false;
}

void shipfx_render_split_ship(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

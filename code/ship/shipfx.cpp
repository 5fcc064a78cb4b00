// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/shipfx.h"
#include "weapon/shockwave.h"
#include "ship/ship.h"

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

void shipfx_engine_wash(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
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

void shipfx_cloak_step(ship *shipp, float frametime)
{
    ENGINE_STUB();
    (void)shipp;
    (void)frametime;
}

void shipfx_cloak_pending(ship *shipp, int delay_ms, int new_direction)
{
    ENGINE_STUB();
    (void)shipp;
    (void)delay_ms;
    (void)new_direction;
}

void shipfx_fire_light_start(object *objp, ship *shipp, const vec3d *gun_point, const vec3d *dir, int secondary,
                             int weapon_class)
{
    ENGINE_STUB();
    (void)objp;
    (void)shipp;
    (void)gun_point;
    (void)dir;
    (void)secondary;
    (void)weapon_class;
}

void shipfx_warp_in_step(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void shipfx_warp_out_step(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void shipfx_start_warp_in(object *objp)
{
    ENGINE_STUB();
    // Until the warp effect is built a ship simply appears where it is.
    (void)objp;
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

void shipfx_fire_light_apply(object *objp, ship *shipp)
{
    ENGINE_STUB();
    (void)objp;
    (void)shipp;
}

void shipfx_render_split_ship(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

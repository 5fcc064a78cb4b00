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

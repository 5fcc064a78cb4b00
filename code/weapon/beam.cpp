// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/beam.h"

#include "object/objcollide.h"

void beam_update_positions()
{
    ENGINE_STUB();
}

void beam_process_all()
{
    ENGINE_STUB();
}

void beam_init()
{
    ENGINE_STUB();
}

void beam_level_init()
{
    ENGINE_STUB();
}

void beam_level_end()
{
    ENGINE_STUB();
}

void beam_render_all()
{
    ENGINE_STUB();
}

int beam_pair_culled(object *beam_obj, object *other_obj)
{
    ENGINE_STUB();
    (void)beam_obj;
    (void)other_obj;
    // No beam record exists yet, so no beam can touch anything.
    return 1;
}

// Every handler keeps its pair for the next frame without testing.
static int beam_collide_placeholder(obj_pair *pair)
{
    if (pair) {
        pair->next_check_time = 1;
    }
    return 0;
}

int beam_collide_ship(obj_pair *pair)
{
    ENGINE_STUB();
    return beam_collide_placeholder(pair);
}

int beam_collide_weapon(obj_pair *pair)
{
    ENGINE_STUB();
    return beam_collide_placeholder(pair);
}

int beam_collide_debris(obj_pair *pair)
{
    ENGINE_STUB();
    return beam_collide_placeholder(pair);
}

int beam_collide_asteroid(obj_pair *pair)
{
    ENGINE_STUB();
    return beam_collide_placeholder(pair);
}

int beam_fire(beam_fire_info *fire_info)
{
    ENGINE_STUB();
    (void)fire_info;
    return -1;
}

int beam_last_hit_count(int beam_objnum)
{
    ENGINE_STUB();
    (void)beam_objnum;
    return -1;
}

int beam_last_hit(int beam_objnum, int index, int *hit_objnum, const model_collision_query **result)
{
    ENGINE_STUB();
    (void)beam_objnum;
    (void)index;
    (void)hit_objnum;
    (void)result;
    return 0;
}

void beam_pause_sounds()
{
    ENGINE_STUB();
    // No beam plays a looping sound yet: nothing to silence.
}

void beam_unpause_sounds()
{
    ENGINE_STUB();
}

int beam_shooter_objnum(const object *beam_obj)
{
    ENGINE_STUB();
    (void)beam_obj;
    return -1;
}

int beam_weapon_class(const object *beam_obj)
{
    ENGINE_STUB();
    (void)beam_obj;
    return -1;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "asteroid/asteroid.h"

asteroid_field Asteroid_field;
std::vector<asteroid_info> Asteroid_types;
asteroid Asteroids[MAX_ASTEROIDS];

void asteroid_delete(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void asteroid_pre_move(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void asteroid_process(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void asteroid_render(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

int Asteroids_enabled = 1;

void asteroid_init()
{
    ENGINE_STUB();
}

void asteroid_create_field()
{
    ENGINE_STUB();
}

void asteroid_level_close()
{
    ENGINE_STUB();
}

void asteroid_level_init()
{
    ENGINE_STUB();
}

void asteroid_page_in()
{
    ENGINE_STUB();
}

int asteroid_collision_test(object *asteroid_obj, object *other_obj, vec3d *hitpos, collision_info *info)
{
    ENGINE_STUB();
    (void)asteroid_obj;
    (void)other_obj;
    (void)hitpos;
    (void)info;
    return 0;
}

void asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    ENGINE_STUB();
    (void)asteroid_obj;
    (void)other_obj;
    (void)hitpos;
    (void)damage;
}

void asteroid_throw_frame()
{
    ENGINE_STUB();
}

int asteroid_endangered_ship(const object *asteroid_objp)
{
    ENGINE_STUB();
    (void)asteroid_objp;
    return -1;
}

float asteroid_time_to_impact(const object *asteroid_objp)
{
    ENGINE_STUB();
    (void)asteroid_objp;
    return -1.0f;
}

void asteroid_target_closest_threat()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "debris/debris.h"

void debris_level_init()
{
    ENGINE_STUB();
}

void debris_page_in()
{
    ENGINE_STUB();
}

int debris_collision_test(object *debris_obj, object *other_obj, vec3d *hitpos, collision_info *info)
{
    ENGINE_STUB();
    (void)debris_obj;
    (void)other_obj;
    (void)hitpos;
    (void)info;
    return 0;
}

void debris_hit(object *debris_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    ENGINE_STUB();
    (void)debris_obj;
    (void)other_obj;
    (void)hitpos;
    (void)damage;
}

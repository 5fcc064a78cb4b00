// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/weapon.h"

void weapon_init()
{
    ENGINE_STUB();
}

void weapon_close()
{
    ENGINE_STUB();
}

void weapon_level_init()
{
    ENGINE_STUB();
}

void weapon_page_in()
{
    ENGINE_STUB();
}

void weapon_impact(object *weapon_obj, object *hit_obj, const vec3d *pos)
{
    ENGINE_STUB();
    (void)weapon_obj;
    (void)hit_obj;
    (void)pos;
}

float weapon_get_damage_scale(int weapon_class, const object *weapon_obj, const object *target_obj)
{
    ENGINE_STUB();
    (void)weapon_class;
    (void)weapon_obj;
    (void)target_obj;
    return 1.0f;
}

int weapon_create(const vec3d *pos, const matrix *orient, int weapon_class, int parent_objnum, int group, int is_locked, int flags)
{
    ENGINE_STUB();
    (void)pos;
    (void)orient;
    (void)weapon_class;
    (void)parent_objnum;
    (void)group;
    (void)is_locked;
    (void)flags;
    return -1;
}

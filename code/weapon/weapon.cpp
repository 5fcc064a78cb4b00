// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/weapon.h"

#include "graphics/2d.h"

weapon_instance Weapons[MAX_WEAPONS];

void weapon_delete(object *obj)
{
    ENGINE_STUB();
    if (obj->instance >= 0 && obj->instance < MAX_WEAPONS) {
        Weapons[obj->instance].weapon_info_index = -1;
        Weapons[obj->instance].objnum = -1;
    }
}

void weapon_pre_move(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void weapon_process_post(object *obj, float frametime)
{
    ENGINE_STUB();
    (void)obj;
    (void)frametime;
}

void weapon_render(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void weapon_get_laser_color(color *c, object *obj)
{
    ENGINE_STUB();
    (void)c;
    (void)obj;
}

void weapon_process_cmeasures()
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
    (void)hit_obj;
    (void)pos;
    weapon_obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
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

void weapon_class_mark_used(int weapon_class)
{
    ENGINE_STUB();
    (void)weapon_class;
}

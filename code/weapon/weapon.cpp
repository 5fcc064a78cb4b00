// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/weapon.h"

#include "graphics/2d.h"

weapon_class_info Weapon_classes[MAX_WEAPON_TYPES];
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

int weapon_class_lookup_by_name(const char *name)
{
    ENGINE_STUB();
    (void)name;
    return -1;
}

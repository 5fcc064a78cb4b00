// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "debris/debris.h"

debris_piece Debris_pieces[MAX_DEBRIS_PIECES];

void debris_delete(object *obj)
{
    ENGINE_STUB();
    if (obj->instance >= 0 && obj->instance < MAX_DEBRIS_PIECES) {
        Debris_pieces[obj->instance].flags = 0;
    }
}

void debris_pre_move(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void debris_process(object *obj, float frametime)
{
    ENGINE_STUB();
    (void)obj;
    (void)frametime;
}

void debris_render(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

int debris_team_of(const object *obj)
{
    ENGINE_STUB();
    if (obj->instance >= 0 && obj->instance < MAX_DEBRIS_PIECES) {
        return Debris_pieces[obj->instance].team;
    }
    return -1;
}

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

object *debris_create(object *source_obj, int model_num, int submodel_num, const vec3d *pos, const vec3d *exp_center,
                      int hull_flag, float exp_force)
{
    ENGINE_STUB();
    (void)source_obj;
    (void)model_num;
    (void)submodel_num;
    (void)pos;
    (void)exp_center;
    (void)hull_flag;
    (void)exp_force;
    return nullptr;
}

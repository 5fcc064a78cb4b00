// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "model/model.h"

loaded_model Loaded_models[MAX_LOADED_MODELS];

loaded_model *model_get_polymodel(int n)
{
    ENGINE_STUB();
    if (n < 0) {
        return nullptr;
    }
    return &Loaded_models[n % MAX_LOADED_MODELS];
}

void model_init()
{
    ENGINE_STUB();
}

void model_unload_all()
{
    ENGINE_STUB();
}

int model_load(const char *filename, int n_subsystems, model_subsystem_info *subsystems, int must_exist, int duplicate)
{
    ENGINE_STUB();
    (void)filename;
    (void)n_subsystems;
    (void)subsystems;
    (void)must_exist;
    (void)duplicate;
    return -1;
}

int model_count_polys(int model_num, int submodel)
{
    ENGINE_STUB();
    (void)model_num;
    (void)submodel;
    return 0;
}

void model_level_init()
{
    ENGINE_STUB();
}

void model_unload_unused()
{
    ENGINE_STUB();
}

void model_unload(int model_num, int force)
{
    ENGINE_STUB();
    (void)model_num;
    (void)force;
}

float model_get_radius(int model_num)
{
    ENGINE_STUB();
    (void)model_num;
    return 0.0f;
}

float model_get_core_radius(int model_num)
{
    ENGINE_STUB();
    const loaded_model *pm = model_get_polymodel(model_num);
    return pm ? pm->core_radius : 0.0f;
}

void model_render(int model_num, const matrix *orient, const vec3d *pos, uint flags, int objnum, int reserved, const int *replacement_textures)
{
    ENGINE_STUB();
    (void)model_num;
    (void)orient;
    (void)pos;
    (void)flags;
    (void)objnum;
    (void)reserved;
    (void)replacement_textures;
}

int model_collide(model_collision_query *query)
{
    ENGINE_STUB();
    query->hit_count = 0;
    query->hit_shield_face = -1;
    query->hit_texture = -1;
    query->hit_on_edge = 0;
    return 0;
}

void model_list_rotating_submodels(int *list, int *count, const object *ship_obj)
{
    ENGINE_STUB();
    (void)list;
    (void)ship_obj;
    if (count) {
        *count = 0;
    }
}

void model_world_to_submodel_point(vec3d *out, const vec3d *world_point, int model_num, int submodel, const matrix *orient, const vec3d *pos)
{
    ENGINE_STUB();
    (void)model_num;
    (void)submodel;
    (void)orient;
    (void)pos;
    *out = *world_point;
}

void model_submodel_point_to_world(vec3d *out, const vec3d *point, int model_num, int submodel, const matrix *orient, const vec3d *pos)
{
    ENGINE_STUB();
    (void)model_num;
    (void)submodel;
    (void)orient;
    (void)pos;
    *out = *point;
}

void model_submodel_dir_to_world(vec3d *out, const vec3d *dir, const object *obj, int submodel)
{
    ENGINE_STUB();
    (void)obj;
    (void)submodel;
    *out = *dir;
}

void model_find_submodel_rotation_axis(submodel_instance *instance, int model_num, int submodel)
{
    ENGINE_STUB();
    (void)instance;
    (void)model_num;
    (void)submodel;
}

void model_submodel_dir_rotate(vec3d *out, const vec3d *dir, int model_num, int submodel_num,
                               const matrix *orient)
{
    ENGINE_STUB();
    vec3d d = *dir;
    const loaded_model *pm = model_get_polymodel(model_num);
    if (pm && pm->submodels) {
        int s = submodel_num;
        while (s >= 0 && s < pm->submodel_count && pm->submodels[s].parent >= 0) {
            matrix m;
            matrix_from_angles(&m, &pm->submodels[s].angles);
            vec3d turned;
            vec3d_unrotate(&turned, &d, &m);
            d = turned;
            s = pm->submodels[s].parent;
        }
    }
    vec3d_unrotate(out, &d, orient);
}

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

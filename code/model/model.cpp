// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "model/model.h"

loaded_model Loaded_models[MAX_LOADED_MODELS];

loaded_model *model_get_polymodel(int n)
{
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

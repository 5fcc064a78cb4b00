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

float model_get_core_radius(int model_num)
{
    ENGINE_STUB();
    const loaded_model *pm = model_get_polymodel(model_num);
    return pm ? pm->core_radius : 0.0f;
}

void model_list_rotating_submodels(int *list, int *count, object *objp)
{
    ENGINE_STUB();
    (void)list;
    (void)objp;
    *count = 0;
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

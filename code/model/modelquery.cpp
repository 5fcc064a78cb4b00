// The console switches of the model code, the distance of a point to a
// submodel's box, and placeholders for the debug drawing until it is built:
// each keeps its contract from model.h with the simplest honest body.

#include "model/model.h"

int Model_texturing = 1;
int Model_polys = 1;
float Model_darkening_distance = 1500.0f;
int Model_tiling = 1;

float model_distance_to_bbox(int model_num, int submodel_num, const matrix *orient, const vec3d *pos,
                             const vec3d *point)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || !pm->submodels || pm->submodel_count <= 0 || !orient || !pos || !point) {
        return 0.0f;
    }
    if (submodel_num < 0) {
        submodel_num = pm->detail_level_roots[0];
    }
    if (submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return 0.0f;
    }
    const submodel_info *sm = &pm->submodels[submodel_num];
    vec3d rel, local;
    vec3d_sub(&rel, point, pos);
    vec3d_rotate(&local, &rel, orient);
    vec3d clamped = local;
    int outside = 0;
    const float *lo = &sm->box_min.x;
    const float *hi = &sm->box_max.x;
    float *c = &clamped.x;
    for (int axis = 0; axis < 3; axis++) {
        if (c[axis] < lo[axis]) {
            c[axis] = lo[axis];
            outside = 1;
        } else if (c[axis] > hi[axis]) {
            c[axis] = hi[axis];
            outside = 1;
        }
    }
    if (!outside) {
        return 0.0f;
    }
    return vec3d_dist(&local, &clamped);
}

void model_draw_bounding_box(int model_num, int submodel_num, uint flags)
{
    ENGINE_STUB();
    (void)model_num;
    (void)submodel_num;
    (void)flags;
}

void model_draw_paths(int model_num, uint flags)
{
    ENGINE_STUB();
    (void)model_num;
    (void)flags;
}

void model_draw_paths_htl(int model_num, uint flags)
{
    ENGINE_STUB();
    (void)model_num;
    (void)flags;
}

void model_draw_dock_points(int model_num, uint flags)
{
    ENGINE_STUB();
    (void)model_num;
    (void)flags;
}

void model_draw_dock_points_htl(int model_num, uint flags)
{
    ENGINE_STUB();
    (void)model_num;
    (void)flags;
}

void model_draw_shield_mesh(int model_num, uint flags)
{
    ENGINE_STUB();
    (void)model_num;
    (void)flags;
}

// Turret gun geometry. The full turret module (targeting, aiming, firing)
// is not built yet; the gun position is what the beams need of it.

#include "ai/aiturret.h"

#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"

void turret_get_gun_position(const object *parent, const ship_subsys *turret, vec3d *gun_pos, vec3d *gun_dir,
                             int use_barrel_dir, const vec3d *target_point)
{
    ENGINE_STUB();
    // Without the stored submodel angles applied, the turret is taken as it
    // stands in the model: its firing point in the barrel's frame.
    vec3d pos = parent ? parent->pos : vec3d{0.0f, 0.0f, 0.0f};
    vec3d dir = parent ? parent->orient.fvec : vec3d{0.0f, 0.0f, 1.0f};
    const model_subsystem_info *info = turret ? turret->system_info : nullptr;
    if (parent && info) {
        int model_num = info->model_num;
        if (model_num < 0 && parent->type == OBJ_SHIP && parent->instance >= 0 && parent->instance < MAX_SHIPS) {
            model_num = Ships[parent->instance].model_num;
        }
        const int submodel = info->turret_barrel_submodel >= 0 ? info->turret_barrel_submodel : info->subobj_num;
        if (info->turret_firing_point_count > 0 && info->turret_firing_point_count <= MAX_TURRET_FIRING_POINTS) {
            const int n = turret->turret_gun_counter >= 0 ? turret->turret_gun_counter : 0;
            const vec3d *pnt = &info->turret_firing_points[n % info->turret_firing_point_count];
            model_submodel_point_to_world(&pos, pnt, model_num, submodel, &parent->orient, &parent->pos);
        } else {
            model_submodel_point_to_world(&pos, &info->position, model_num, -1, &parent->orient, &parent->pos);
        }
        model_submodel_dir_rotate(&dir, &info->turret_normal, model_num, submodel, &parent->orient);
        vec3d_normalize_quiet(&dir);
    }
    if (!use_barrel_dir && target_point) {
        vec3d_sub(&dir, target_point, &pos);
        vec3d_normalize_quiet(&dir);
    }
    if (gun_pos) {
        *gun_pos = pos;
    }
    if (gun_dir) {
        *gun_dir = dir;
    }
}

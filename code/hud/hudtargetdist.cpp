// Targeting geometry: how far a target is from a viewpoint, and where a
// subsystem sits in the world.
#include "hud/hudtarget.h"

#include "math/vecmat.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"

// Gives a distance to the surface: a ship with a model is measured to its bounding box, anything
// else centre to centre less its radius, so radius 40 at 100 gives 60 and a viewpoint inside gives
// 0.
float hud_target_distance(const object *target, const object *viewpoint)
{
    if (!target || !viewpoint) {
        return 0.0f;
    }
    const ship *shipp = ship_of_object(target);
    if (shipp && shipp->model_num >= 0) {
        return model_distance_to_bbox(shipp->model_num, -1, &target->orient, &target->pos, &viewpoint->pos);
    }
    float d = vec3d_dist_quick(&target->pos, &viewpoint->pos) - target->radius;
    return d > 0.0f ? d : 0.0f;
}

vec3d *hud_subsys_world_pos(const object *obj, const ship_subsys *subsys, vec3d *out)
{
    if (!obj || !out) {
        return out;
    }
    if (!subsys || !subsys->system_info) {
        *out = obj->pos;
        return out;
    }
    vec3d offset;
    // The stored position is in the object's own frame, so it is turned by the orientation before
    // the centre is added.
    vec3d_unrotate(&offset, &subsys->system_info->position, &obj->orient);
    vec3d_add(out, &obj->pos, &offset);
    return out;
}

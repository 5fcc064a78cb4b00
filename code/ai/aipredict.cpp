// The AI's prediction queries: where an object will be, whether a path runs
// into a ship's model, and whether the way ahead is blocked.

#include "ai/ai.h"

#include "model/model.h"
#include "object/object.h"
#include "object/objcollide.h"
#include "object/objectdock.h"
#include "ship/ship.h"

#include <cstring>

// Adds vel times time to objp's position and tests the way there against other_objp, which is
// taken to stay where it is now. A scale of zero asks for the model contact test between two
// ships; other values compare spheres whose radii are multiplied by scale.
int collide_predict_hit(object *objp, object *other_objp, float time, float scale)
{
    vec3d predicted;
    vec3d_scale_add(&predicted, &objp->pos, &objp->phys_info.vel, time);

    if (scale == 0.0f) {
        if (!ship_of_object(objp) || !ship_of_object(other_objp)) {
            return 0;
        }
        // A copy moves, so the query pushes no ship: the contact test sweeps
        // it from its last position to where it will be.
        object moved = *objp;
        moved.pos = predicted;
        collision_info info;
        collide_info_clear(&info, other_objp, &moved, time);
        return collide_ship_ship_contact(&info, objp);
    }

    const float radii = scale * objp->radius + scale * other_objp->radius;
    // Without speed the segment has no length and no direction to project on, so the plain
    // distance decides.
    if (objp->phys_info.speed == 0.0f) {
        return vec3d_dist_quick(&predicted, &other_objp->pos) < radii;
    }
    vec3d nearest;
    const float t = vec3d_closest_point_on_line(&nearest, &objp->pos, &predicted, &other_objp->pos);
    // t is the share of the segment covered: below 0 the nearest point lies behind the start,
    // above 1 past the end, so the nearer end takes its place.
    if (t < 0.0f) {
        nearest = objp->pos;
    } else if (t > 1.0f) {
        nearest = predicted;
    }
    return vec3d_dist_quick(&nearest, &other_objp->pos) < radii;
}

int collide_segment_near_object(const vec3d *start, const vec3d *end, const object *objp, float scale)
{
    vec3d nearest;
    const float t = vec3d_closest_point_on_line(&nearest, start, end, &objp->pos);
    // No clamping to the ends here: an object before start or past end counts as not near, even
    // when its sphere covers that end.
    if (t < 0.0f || t > 1.0f) {
        return 0;
    }
    return vec3d_dist_quick(&objp->pos, &nearest) < scale * objp->radius;
}

int collide_line_with_ship_model(const vec3d *start, const vec3d *end, object *ship_objp, float radius)
{
    const ship *shipp = ship_of_object(ship_objp);
    if (!shipp) {
        return 0;
    }
    // The instance set here has to be cleared again after model_collide, so keep any new early
    // return out of the stretch between the two calls.
    ship_set_model_instance(ship_objp);
    model_collision_query mc;
    memset(&mc, 0, sizeof(mc));
    mc.model_num = shipp->model_num;
    mc.submodel_num = -1;
    mc.orientation = &ship_objp->orient;
    mc.position = &ship_objp->pos;
    mc.ray_start = start;
    mc.ray_end = end;
    mc.flags = MC_TEST_MODEL | MC_SWEPT_SPHERE;
    mc.sphere_radius = radius;
    model_collide(&mc);
    ship_clear_model_instance(ship_objp);
    return mc.hit_count;
}

int collide_path_blocked(object *ship_objp, float distance)
{
    vec3d end;
    vec3d_scale_add(&end, &ship_objp->pos, &ship_objp->orient.fvec, distance);
    const int self_big = (ship_get_class_flags(ship_of_object(ship_objp)) & SCF_BIG_SHIP) != 0;

    for (object *other = obj_used_list.next; other != &obj_used_list; other = other->next) {
        if (other == ship_objp) {
            continue;
        }
        if (other->type == OBJ_SHIP) {
            if (!(ship_get_class_flags(ship_of_object(other)) & SCF_BIG_SHIP) ||
                dock_group_contains(ship_objp, other)) {
                continue;
            }
            // A ship of radius 40 sweeps a sphere of 60; from a radius of about 47 upward the cap
            // of 70 holds.
            float radius = 1.5f * ship_objp->radius;
            if (radius > 70.0f) {
                radius = 70.0f;
            }
            if (collide_line_with_ship_model(&ship_objp->pos, &end, other, radius) > 0) {
                return 1;
            }
        } else if (other->type == OBJ_ASTEROID && !self_big) {
            const float rock = other->radius;
            if (vec3d_dist_quick(&other->pos, &ship_objp->pos) >= (distance + rock) * 2.5f) {
                continue;
            }
            const float reach = 2.5f * distance + rock;
            const float touch = ship_objp->radius + rock;
            if (!(touch > 0.0f)) {
                continue;
            }
            const int steps = (int)(reach / touch);
            if (steps <= 0) {
                continue;
            }
            vec3d dir;
            vec3d_sub(&dir, &end, &ship_objp->pos);
            vec3d_normalize_quiet(&dir);
            // Rounding steps down stretches the step, but to less than twice touch, so
            // neighbouring samples leave no gap on the line. With distance 1000, rock 50 and a
            // ship radius of 30, reach is 2550, touch 80, steps 31 and step about 82.
            const float step = reach / (float)steps;
            vec3d point = ship_objp->pos;
            for (int i = 0; i < steps; i++) {
                if (vec3d_dist_quick(&point, &other->pos) < touch) {
                    return 1;
                }
                vec3d_add_scaled(&point, &dir, step);
            }
        }
    }
    return 0;
}

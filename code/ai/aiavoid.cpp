// Keeping small AI ships from flying into capital ships and into the
// player: a look-ahead along the way the ship is going, paced by one check
// stamp per ship, and a clear point beside the obstacle to steer to until
// the next check.

#include "ai/ainav.h"

#include "ai/ai.h"
#include "ai/aichase.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"

#include <cstring>

namespace {

// A sphere of the given radius swept from start to end against the top
// submodel of the big ship's detail-0 model; true with the nearest hit point.
bool swept_hit(object *big_objp, const vec3d *start, const vec3d *end, float radius, vec3d *hit)
{
    const ship *bship = ship_of_object(big_objp);
    const loaded_model *pm = bship ? model_get_polymodel(bship->model_num) : nullptr;
    if (!pm || pm->detail_level_count <= 0) {
        return false;
    }
    // The instance must be set before the collision test and cleared after it on every way out,
    // which is why the early return stands above this line.
    ship_set_model_instance(big_objp);
    model_collision_query mc;
    memset(&mc, 0, sizeof(mc));
    mc.model_num = bship->model_num;
    // Together with MC_ONE_SUBMODEL this limits the sweep to the hull's root piece; hits on child
    // submodels are not looked for.
    mc.submodel_num = pm->detail_level_roots[0];
    mc.orientation = &big_objp->orient;
    mc.position = &big_objp->pos;
    mc.ray_start = start;
    mc.ray_end = end;
    mc.flags = MC_TEST_MODEL | MC_SWEPT_SPHERE | MC_ONE_SUBMODEL;
    // Callers pass the moving ship's own radius, so a true result means its whole sphere would
    // touch, not just its centre line.
    mc.sphere_radius = radius;
    const int hits = model_collide(&mc);
    ship_clear_model_instance(big_objp);
    if (hits > 0 && hit) {
        *hit = mc.hit_world;
    }
    return hits > 0;
}

// Turns toward point at the class's turn time.
void turn_toward(object *objp, const vec3d *point, float frametime)
{
    const ship *shipp = ship_of_object(objp);
    // A class index out of range gives a turn time of 0 instead of reading outside Ship_classes.
    const float turn_time = (shipp && shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES)
                                ? Ship_classes[shipp->ship_class].mean_rotation_time
                                : 0.0f;
    ai_turn_towards_point(point, objp, frametime, turn_time, nullptr, nullptr, 0.0f, 0, nullptr, 0);
}

}  // namespace

// Tries the four corners of a square around the big ship, facing the line of approach, and takes
// the nearest corner that can be reached without touching it. If all are blocked the square is
// widened, at 0.5, 0.75, 1 and 1.25 of the big ship's radius. hit_point is both input and output:
// each blocked corner overwrites it.
void ai_big_ship_avoid_point(object *objp, object *big_objp, vec3d *hit_point, vec3d *out)
{
    vec3d u;
    vec3d_normalized_dir(&u, hit_point, &objp->pos);
    matrix frame;
    // Only the forward vector is given, so uvec and rvec are some pair at right angles to the
    // approach; the corners need no particular roll.
    matrix_from_vectors(&frame, &u, nullptr, nullptr);
    // The object number spreads ships that avoid the same obstacle. The pairs (a, b) are (0,2),
    // (1,3), (2,0) and (3,1). For q = 1, rho 20 and rb 400, the first pass offsets the corners by
    // 205 along uvec and 215 along rvec.
    const int q = OBJ_INDEX(objp) % 4;
    const float a = (float)q;
    const float b = (float)(q ^ 2);
    const float rho = objp->radius;
    const float rb = big_objp->radius;
    static const float signs[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    float scale = 0.5f;
    for (int pass = 0; pass < 4; pass++, scale += 0.25f) {
        int best = -1;
        float best_dist = 0.0f;
        vec3d candidates[4];
        for (int c = 0; c < 4; c++) {
            vec3d p = big_objp->pos;
            vec3d_add_scaled(&p, &frame.uvec, signs[c][0] * (a * rho / 4.0f + scale * rb));
            vec3d_add_scaled(&p, &frame.rvec, signs[c][1] * (b * rho / 4.0f + scale * rb));
            candidates[c] = p;
            const float d = vec3d_dist_quick(&objp->pos, &p);
            vec3d hit;
            if (swept_hit(big_objp, &objp->pos, &p, rho, &hit)) {
                *hit_point = hit;
                continue;
            }
            if (best < 0 || d < best_dist) {
                best = c;
                best_dist = d;
            }
        }
        if (best >= 0) {
            *out = candidates[best];
            return;
        }
    }
    // Blocked on every side: straight away from the last hit.
    vec3d away;
    // This point is taken without a further sweep, 1.5 obstacle radii from the ship's present
    // position.
    vec3d_normalized_dir(&away, &objp->pos, hit_point);
    *out = objp->pos;
    vec3d_add_scaled(out, &away, 1.5f * rb);
}

// Returns 1 when it has steered the ship this frame, so the caller should not steer as well.
// goal_point may be null, in which case the look-ahead is the present velocity over time seconds.
int ai_avoid_big_ship(object *objp, object *ignore_objp, ai_info *aip, const vec3d *goal_point, float time,
                      float frametime)
{
    if (!objp || !aip) {
        return 0;
    }
    // Sweeping every big ship is costly, so it is done only when the stamp runs out. Between
    // checks the flag and avoid_point from the last one decide what happens below.
    if (timestamp_is_set(aip->avoid_check_stamp) && timestamp_passed(aip->avoid_check_stamp)) {
        vec3d end;
        if (goal_point) {
            end = *goal_point;
        } else {
            end = objp->pos;
            vec3d_add_scaled(&end, &objp->phys_info.vel, time);
        }
        const float reach = time * objp->phys_info.speed;
        float nearest = 999999.875f;
        object *blocker = nullptr;
        vec3d blocker_hit = {0.0f, 0.0f, 0.0f};
        for (ship_obj *so : ship_objs()) {
            object *o = ship_obj_object(so);
            const ship *s = ship_of_object(o);
            if (!s || o == ignore_objp || o == objp || !(ship_get_class_flags(s) & SCF_BIG_SHIP)) {
                continue;
            }
            // A cheap distance test before the model sweep. With a time of 5 and a speed of 60,
            // reach is 300, so a ship of radius 500 is skipped from 800 units outwards.
            if (vec3d_dist_quick(&o->pos, &objp->pos) >= reach + o->radius) {
                continue;
            }
            vec3d hit;
            if (!swept_hit(o, &objp->pos, &end, objp->radius, &hit)) {
                continue;
            }
            const float d = vec3d_dist(&hit, &objp->pos);
            // Of several ships in the way only the one hit first is avoided; the next check deals
            // with the others.
            if (d < nearest) {
                nearest = d;
                blocker = o;
                blocker_hit = hit;
            }
        }
        if (blocker) {
            aip->flags |= AI_FLAG_BIG_SHIP_IN_PATH;
            ai_big_ship_avoid_point(objp, blocker, &blocker_hit, &aip->avoid_point);
            const float q = vec3d_dist_quick(&objp->pos, &aip->avoid_point);
            // A farther avoid point is held for longer: at 300 units the next check comes after
            // 2600 ms, and from 500 units on after the full 3000.
            const int extra = 2.0f * q < 1000.0f ? (int)(2.0f * q) : 1000;
            aip->avoid_check_stamp = timestamp(2000 + extra);
            aip->avoid_ship_obj = OBJ_INDEX(blocker);
        } else {
            // Both flags are cleared because the two kinds of avoidance share avoid_point and the
            // check stamp.
            aip->flags &= ~(AI_FLAG_BIG_SHIP_IN_PATH | AI_FLAG_PLAYER_IN_PATH);
            aip->avoid_ship_obj = -1;
            aip->avoid_check_stamp = timestamp(1500);
        }
    }
    if (!(aip->flags & AI_FLAG_BIG_SHIP_IN_PATH)) {
        return 0;
    }
    turn_toward(objp, &aip->avoid_point, frametime);
    vec3d dir;
    vec3d_normalized_dir(&dir, &aip->avoid_point, &objp->pos);
    // Throttle grows with how well the nose points at the clear point: full when dead on, a
    // quarter at 90 degrees, none when facing away. The ship thus turns before it gains speed.
    const float dot = vec3d_dot(&objp->orient.fvec, &dir) + 1.0f;
    ai_set_throttle(aip, dot * dot / 4.0f);
    return 1;
}

// Returns 1 only when a check ran on this call and found the player in the way. A 0 may also mean
// that the stamp is still running, so the flag, not the result, tells the state between checks.
int ai_check_player_in_path(object *objp, const vec3d *goal_point)
{
    ai_info *aip = ai_nav_record_of(objp);
    object *player = player_obj;
    if (!aip || !goal_point || !player || player == objp) {
        return 0;
    }
    if (!timestamp_is_set(aip->avoid_check_stamp) || !timestamp_passed(aip->avoid_check_stamp)) {
        return 0;
    }
    // The distance both could cover in two seconds at their present speeds; a player beyond it is
    // left alone.
    const float range = 2.0f * (player->phys_info.speed + objp->phys_info.speed);
    const float d = vec3d_dist_quick(&player->pos, &objp->pos);
    if (d > range) {
        return 0;
    }
    vec3d g, p;
    const float dist_g = vec3d_normalized_dir(&g, goal_point, &objp->pos);
    vec3d_normalized_dir(&p, &player->pos, &objp->pos);
    vec3d end = *goal_point;
    // For a distant goal only the next 200 units of the way are tested.
    if (dist_g > range) {
        end = objp->pos;
        vec3d_add_scaled(&end, &g, 200.0f);
    }
    if (collide_segment_near_object(&objp->pos, &end, player, 1.5f)) {
        aip->flags |= AI_FLAG_PLAYER_IN_PATH;
        vec3d v;
        vec3d_sub(&v, &g, &p);
        if (vec3d_mag_quick(&v) >= 0.01f) {
            vec3d_normalize(&v);
            vec3d gv;
            // The two cross products leave the part of g at right angles to p, so the ship passes
            // the player on the side where the goal lies. With p = (0,0,1) and g = (0.6,0,0.8), v
            // ends as about (0.95,0,0), and the avoid point lies some 380 units beside the player.
            vec3d_cross(&gv, &g, &v);
            vec3d_cross(&v, &gv, &p);
        } else {
            // Goal and player lie in nearly the same direction, so no side is preferred and a
            // random one across the ship's own axes is taken.
            v = {0.0f, 0.0f, 0.0f};
            vec3d_add_scaled(&v, &objp->orient.rvec, rand_float01() - 0.5f);
            vec3d_add_scaled(&v, &objp->orient.uvec, rand_float01() - 0.5f);
            vec3d_normalize_quiet(&v);
        }
        aip->avoid_point = player->pos;
        vec3d_add_scaled(&aip->avoid_point, &v, 400.0f);
        aip->avoid_check_stamp = timestamp(1000);
        return 1;
    }
    aip->flags &= ~AI_FLAG_PLAYER_IN_PATH;
    // The stamp is also the one ai_avoid_big_ship waits for, so a check here puts off the next
    // search for big ships too.
    aip->avoid_check_stamp = timestamp((int)(d / 200.0f + 500.0f));
    return 0;
}

int ai_avoid_player(object *objp, const vec3d *goal_point, float frametime)
{
    ai_info *aip = ai_nav_record_of(objp);
    if (!aip) {
        return 0;
    }
    // The result is ignored on purpose: on frames without a check the flag still holds, and the
    // ship must keep steering to the stored point.
    ai_check_player_in_path(objp, goal_point);
    if (!(aip->flags & AI_FLAG_PLAYER_IN_PATH)) {
        return 0;
    }
    turn_toward(objp, &aip->avoid_point, frametime);
    ai_set_throttle(aip, 0.5f);
    return 1;
}

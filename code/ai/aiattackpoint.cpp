// Attack points and attack paths on big ships: a big ship is attacked at a
// point of its hull near the attacker and inside its forward cone, sampled
// from the model's octants and settled by one ray, kept in the enemy's
// frame and chosen again every 2 to 2.5 s; bombers fly a subsystem's
// approach path until they see it.

#include "ai/aiturret.h"

#include "ai/ai.h"
#include "ai/ainav.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "model/modelchunk.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdlib>

namespace {

// The enemy point stored in its frame, carried into the world.
void stored_point_to_world(vec3d *out, const object *enemy, const vec3d *local)
{
    // The turn has to come before the shift: local is relative to the enemy's centre, so adding
    // the position first would swing the point around the world origin. Line of thought for the
    // reverse trip is subtract, then vec3d_rotate, as done after a ray hit in
    // ai_big_ship_attack_point.
    vec3d world;
    vec3d_unrotate(&world, local, &enemy->orient);
    vec3d_add(out, &world, &enemy->pos);
}

// The random part, 0 to 500 ms, spreads the searches of many attackers over different frames.
int next_point_stamp()
{
    return timestamp(2000 + (int)(500.0f * rand_float01()));
}

}  // namespace

// fov is the cosine of the cone's half angle and range the greatest distance of a sampled point.
// Both outputs are filled on each path past the null check: with the hull point hit, or with the
// enemy's centre and a zero out_local when the ray meets nothing. Callers can therefore read a
// zero out_local as a miss. out_normal may be null.
void ai_big_ship_attack_point(object *enemy, const vec3d *attacker_pos, const vec3d *attacker_fvec, vec3d *out_world,
                              vec3d *out_local, float fov, float range, vec3d *out_normal)
{
    const ship *eship = ship_of_object(enemy);
    if (!enemy || !attacker_pos || !attacker_fvec || !out_world || !out_local) {
        return;
    }
    const int model_num = eship ? eship->model_num : -1;
    loaded_model *pm = nullptr;
    int octants[4] = {0, 0, 0, 0};
    model_find_octant(attacker_pos, model_num, &enemy->orient, &enemy->pos, &pm, octants);

    // A radius of zero or less becomes 1, which keeps the division below defined.
    const float radius = enemy->radius > 0.0f ? enemy->radius : 1.0f;
    // Near attackers get more samples for each octant, as the hull fills more of their view. At
    // distance 250 from a ship of radius 100, k is 2 and tries is 2; from three radii outwards one
    // sample is taken.
    const int k = (int)(vec3d_dist(attacker_pos, &enemy->pos) / radius);
    int tries = k <= 3 ? 4 - k : 1;

    // Starting at range makes the single test d < best both the range limit and the search for the
    // nearest sample. If no sample qualifies, the ray is aimed at the enemy's centre.
    float best = range;
    vec3d chosen = enemy->pos;
    // Halfway between the cone's edge and dead ahead: a fov of 0.5 gives 0.75. A sample above this
    // cosine ends the search at once, even if a later one might be nearer.
    const float good = (fov + 1.0f) * 0.5f;
    *out_local = vec3d{0.0f, 0.0f, 0.0f};
    bool done = false;
    for (int o = 0; o < 4 && pm && !done; o++) {
        // The mask keeps the index within the model's eight octants.
        const model_octant *oct = &pm->octants[octants[o] & 7];
        if (oct->polygon_count <= 0 || !oct->polygons) {
            continue;
        }
        if (oct->polygon_count < tries) {
            tries = oct->polygon_count;
        }
        for (int i = 0; i < tries; i++) {
            int index = (int)((float)oct->polygon_count * rand_float01());
            // Guards the case where the random value reaches 1, which would index one past the
            // last polygon.
            if (index >= oct->polygon_count) {
                index = oct->polygon_count - 1;
            }
            const vec3d local = model_chunk_vec(oct->polygons[index]);
            vec3d p;
            stored_point_to_world(&p, enemy, &local);
            vec3d to;
            const float d = vec3d_normalized_dir(&to, &p, attacker_pos);
            const float cosine = vec3d_dot(&to, attacker_fvec);
            // A sample must lie inside the cone and be nearer than the best so far, so chosen only
            // ever moves towards the attacker.
            if (cosine > fov && d < best) {
                best = d;
                chosen = p;
                *out_local = local;
                if (cosine > good) {
                    done = true;
                    break;
                }
            }
        }
    }

    // One ray settles the point on the hull along the line of sight.
    vec3d dir;
    // With the attacker practically on the point there is no usable direction between the two, so
    // its own forward vector stands in.
    if (vec3d_dist(&chosen, attacker_pos) <= 0.1f) {
        dir = *attacker_fvec;
    } else {
        vec3d_normalized_dir(&dir, &chosen, attacker_pos);
    }
    vec3d end;
    // The ray runs 30 units past the chosen point, so that a point lying on the surface is crossed
    // and not merely touched.
    vec3d_scale_add(&end, &chosen, &dir, 30.0f);
    int hit = 0;
    model_collision_query query{};
    // An enemy that is not a ship has no model to test here; hit stays 0 and the centre is
    // returned.
    if (eship) {
        ship_set_model_instance(enemy);
        query.model_num = model_num;
        query.submodel_num = -1;
        query.orientation = &enemy->orient;
        query.position = &enemy->pos;
        query.ray_start = attacker_pos;
        query.ray_end = &end;
        query.flags = MC_TEST_MODEL;
        hit = model_collide(&query);
        ship_clear_model_instance(enemy);
    }
    if (hit) {
        *out_world = query.hit_world;
        vec3d rel;
        // The hit may lie in front of the sampled point, on a nearer part of the hull, so the
        // local point is worked out again from the hit itself.
        vec3d_sub(&rel, &query.hit_world, &enemy->pos);
        vec3d_rotate(out_local, &rel, &enemy->orient);
        if (out_normal) {
            model_submodel_dir_rotate(out_normal, &query.hit_normal, model_num, query.hit_submodel, &enemy->orient);
        }
    } else {
        *out_local = vec3d{0.0f, 0.0f, 0.0f};
        *out_world = enemy->pos;
        if (out_normal) {
            *out_normal = vec3d{0.0f, 0.0f, 0.0f};
        }
    }
}

// Between searches the stored local point is carried along with the enemy, so the aim follows its
// movement and turning without a new ray.
void turret_big_ship_attack_point(object *enemy, ship_subsys *turret, const vec3d *turret_pos,
                                  const vec3d *turret_fvec, vec3d *out_world, float fov, float range)
{
    if (!enemy || !turret || !out_world) {
        return;
    }
    // A stamp of 0 counts as not running, so the stored point is used and no search is made.
    if (turret->turret_attack_point_timer != 0 && timestamp_passed(turret->turret_attack_point_timer)) {
        turret->turret_attack_point_timer = next_point_stamp();
        vec3d local;
        ai_big_ship_attack_point(enemy, turret_pos, turret_fvec, out_world, &local, fov, range, nullptr);
        turret->turret_attack_point = local;
        return;
    }
    stored_point_to_world(out_world, enemy, &turret->turret_attack_point);
}

void ai_attacker_attack_point(object *enemy, object *attacker, vec3d *out, float fov)
{
    if (!enemy || !attacker || !out) {
        return;
    }
    // stamp and stored point into the attacker's own record, letting ships and weapons share the
    // timing code. For other attackers both stay null and the search runs on every call.
    int *stamp = nullptr;
    vec3d *stored = nullptr;
    ai_info *aip = nullptr;
    weapon_instance *wp = nullptr;
    if (attacker->type == OBJ_SHIP) {
        const ship *shipp = ship_of_object(attacker);
        if (shipp && shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
            aip = &Ai_info[shipp->ai_index];
            stamp = &aip->attack_point_stamp;
            stored = &aip->attack_point;
        }
    } else if (attacker->type == OBJ_WEAPON && attacker->instance >= 0 && attacker->instance < MAX_WEAPONS) {
        wp = &Weapons[attacker->instance];
        stamp = &wp->attack_point_stamp;
        stored = &wp->attack_point;
    }
    if (stamp) {
        if (*stamp == 0 || !timestamp_passed(*stamp)) {
            stored_point_to_world(out, enemy, stored);
            return;
        }
        *stamp = next_point_stamp();
    }
    vec3d local, normal;
    ai_big_ship_attack_point(enemy, &attacker->pos, &attacker->orient.fvec, out, &local, fov, 99999.9f, &normal);
    if (aip) {
        // A miss keeps the point chosen before.
        if (vec3d_mag_squared(&local) >= 1.0f) {
            // Point and normal are replaced together so that they describe the same spot. On a
            // miss, out still holds the enemy's centre for this call, while later calls return to
            // the older stored point.
            aip->attack_point = local;
            aip->attack_normal = normal;
        }
    } else if (wp) {
        wp->attack_point = local;
    }
}

// Returns 1 when the path has taken charge of the ship for this frame, and 0 when the caller
// should attack as usual.
int ai_attack_path_to_subsys(object *objp, int check_facing, float frametime)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return 0;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    ship_subsys *subsys = aip->target_subsys;
    if (!subsys || aip->target_obj < 0 || aip->target_obj >= MAX_OBJECTS || !subsys->system_info) {
        return 0;
    }
    const int path_num = subsys->system_info->path_index;
    if (path_num < 0) {
        return 0;
    }
    object *target = &obj_array[aip->target_obj];

    bool looked = false;
    bool in_sight = false;
    // Starts at full agreement, so leaving out the facing check, or getting no path direction,
    // cannot fail the test by itself.
    float facing = 1.0f;
    // Sight is tested only when the stamp runs out; on other frames looked stays false and an
    // existing path is simply flown on.
    if (aip->attack_path_stamp != 0 && timestamp_passed(aip->attack_path_stamp)) {
        aip->attack_path_stamp = timestamp(1500);
        vec3d eye = objp->pos;
        const loaded_model *pm = model_get_polymodel(shipp->model_num);
        if (pm && pm->eye_count > 0) {
            model_submodel_point_to_world(&eye, &pm->eyes[0].position, shipp->model_num, 0, &objp->orient,
                                          &objp->pos);
        }
        vec3d q;
        stored_point_to_world(&q, target, &subsys->system_info->position);
        vec3d path_dir;
        if (check_facing && ship_subsys_path_direction(target, subsys, &q, &path_dir) == 0) {
            vec3d to_eye;
            vec3d_normalized_dir(&to_eye, &eye, &q);
            facing = vec3d_dot(&path_dir, &to_eye);
        }
        in_sight = ship_subsys_in_line_of_sight(target, subsys, &eye, &q, 1);
        looked = true;
    }

    // The limit is a cosine: about 45 degrees off the path direction is accepted for a target
    // moving forward at 5 or less, but only about 14 degrees for a faster one.
    const float h = vec3d_dot(&target->phys_info.vel, &target->orient.fvec) <= 5.0f ? 0.7f : 0.97f;
    if (looked) {
        if (!in_sight || facing < h) {
            aip->attack_path_end_dist = 5;
            // A path already leading along path_num is kept; rebuilding it at each failed look
            // would start the approach over.
            if (aip->path_first == -1 || aip->path_model_path != path_num) {
                ai_find_path(objp, aip->target_obj, path_num, 1);
                if (aip->path_first >= 0) {
                    aip->flags |= AI_FLAG_ATTACK_PATH;
                }
            }
        }
        if (in_sight && facing > h) {
            // A good view puts the next look off by 5 to 8 seconds in place of the 1.5 set above.
            aip->attack_path_stamp = timestamp(5000 + rand() % 3001);
        }
    }

    if (aip->path_count > 0) {
        // Distance to the path's second-to-last point, the last one before
        // the subsystem itself.
        float d = 0.0f;
        const int near_end = aip->path_first + aip->path_count - 2;
        if (near_end >= 0 && near_end < MAX_AI_PATH_POINTS) {
            d = vec3d_dist_quick(&objp->pos, &Ai_path_points[near_end].pos);
        }
        const bool good = looked && in_sight && facing > h;
        // With path_first 10 and path_count 4 the points are 10 to 13: near_end is 12, and at_end
        // holds once path_current is 13 or more.
        const bool at_end = aip->path_first + aip->path_count - 1 <= aip->path_current;
        if (at_end || d < (float)aip->attack_path_end_dist || good) {
            if (aip->flags & AI_FLAG_ATTACK_PATH) {
                ai_clear_attack_path(aip);
            }
            return 0;
        }
        if (d > (float)aip->attack_path_end_dist && aip->path_first != -1) {
            if (aip->goal_obj == aip->target_obj) {
                ai_path_follow(objp, frametime);
                return 1;
            }
            // The path belongs to another object than the target, so it is not followed. The old
            // mode is kept in resume_mode before being overwritten.
            aip->resume_mode = aip->mode;
            aip->mode = AI_MODE_NONE;
            aip->submode = -1;
            aip->submode_start = mission_time;
            return 1;
        }
    }
    return 0;
}

// Weapons against ships: the hit test against the ship's shield mesh and
// hull, the proximity fuse of homing missiles, the look-ahead sweep of a
// laser close to a big hull, and the hit reaction (impact, damage, HUD,
// whack, multiplayer report, script hook).

#include "object/collide_internal.h"

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "hud/hudshield.h"
#include "hud/hudwingmanstatus.h"
#include "io/timer.h"
#include "math/fvi.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "parse/scripting.h"
#include "ship/shield.h"

#include <cmath>

// The part of a weapon's flight after launch in which the proximity fuse
// stays off (16.16 seconds: 0.5 s).
#define COLLIDE_FUSE_ARM_TIME 0x8000
// Look-ahead hits closer than this are due at once (ms).
#define COLLIDE_NEAR_BIG_MARGIN_MS 200.0f

static void collide_ship_weapon_apply(object *ship_objp, object *weapon_objp, const vec3d *world_hitpos,
                                      int quadrant, int submodel_num, const vec3d *hit_normal)
{
    ship *shipp = ship_of_object(ship_objp);
    const weapon_instance *wp = collide_weapon_of(weapon_objp);
    const weapon_class_info *wip = collide_weapon_class_of(weapon_objp);

    weapon_impact(weapon_objp, ship_objp, world_hitpos);

    const float damage = wip->damage;
    vec3d force;
    vec3d_copy_scale(&force, &weapon_objp->phys_info.vel, wip->mass);

    if (multi_is_server() && wip->subtype == WEAPON_SUBTYPE_PRIMARY && !(shipp->flags & SHIP_DYING)) {
        const int index = multi_player_index_by_object(ship_objp);
        if (index >= 0 && index < MAX_NET_PLAYERS && &net_players[index] != local_net_player &&
            (net_players[index].flags & NPF_CONNECTED)) {
            const float scale = weapon_get_damage_scale(wp->weapon_info_index, weapon_objp, ship_objp);
            send_primary_hit(&net_players[index], wp->weapon_info_index, damage * scale, &force, world_hitpos);
        }
    }

    ship_apply_local_damage(ship_objp, weapon_objp, world_hitpos, damage, quadrant, 1, submodel_num, hit_normal);
    hud_shield_quadrant_hit(ship_objp, quadrant);

    if (shipp->wing_status_wing != 255 && shipp->wing_status_pos != 255) {
        hud_wingman_status_flash_slot(shipp->wing_status_wing, shipp->wing_status_pos);
    }

    if (!(wip->subtype == WEAPON_SUBTYPE_PRIMARY && multi_is_client())) {
        vec3d rel;
        vec3d model_point;
        vec3d_sub(&rel, world_hitpos, &ship_objp->pos);
        vec3d_rotate(&model_point, &rel, &ship_objp->orient);
        ship_apply_whack(&force, &model_point, ship_objp);
    }
}

// The ship's AI keeps the most urgent weapon about to reach it.
static void collide_note_threat(object *ship_objp, object *weapon_objp)
{
    const ship *shipp = ship_of_object(ship_objp);
    if (shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    int take = 0;
    if (aip->threat_weapon_obj == -1) {
        take = 1;
    } else if (aip->threat_weapon_obj >= 0 && aip->threat_weapon_obj < MAX_OBJECTS &&
               obj_array[aip->threat_weapon_obj].signature == aip->threat_weapon_sig) {
        object *known = &obj_array[aip->threat_weapon_obj];
        take = ai_weapon_time_to_reach(ship_objp, known) > ai_weapon_time_to_reach(ship_objp, weapon_objp);
    }
    if (take) {
        aip->threat_weapon_obj = OBJ_INDEX(weapon_objp);
        aip->threat_weapon_sig = weapon_objp->signature;
    }
}

// The shield quadrant of a hit point that may stop a hit, or -1.
static int collide_quadrant_if_up(const object *ship_objp, int quadrant)
{
    return ship_is_shield_up(ship_objp, quadrant) ? quadrant : -1;
}

// Whether the segment meets the model's bounding sphere about pos, by the
// same test that opens every whole-model query.
static int collide_segment_meets_model_sphere(const vec3d *start, const vec3d *end, const loaded_model *pm,
                                              const vec3d *pos)
{
    vec3d hit;
    return segment_sphere_intersect(&hit, start, end, pos, pm->radius);
}

// The records of a ship-weapon pair that its tests read, looked up once per
// test of the pair.
struct collide_sw {
    object *ship_objp;
    ship *shipp;
    const ship_class_info *sip;  // null for a class outside the table
    object *weapon_objp;
    weapon_instance *wp;
    weapon_class_info *wip;
};

// The proximity fuse of a homing missile that missed: it goes off once it
// has passed its target within its shockwave's inner radius (dist, the
// quick distance between the two). Returns 1 when it went off.
static int collide_ship_weapon_fuse(const collide_sw &sw, float dist)
{
    weapon_instance *wp = sw.wp;
    const weapon_class_info *wip = sw.wip;
    if (mission_time - wp->creation_time > COLLIDE_FUSE_ARM_TIME &&
        (wip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) && wp->homing_object == sw.ship_objp &&
        dist < wip->shockwave.inner_radius && !(sw.shipp->flags2 & SHIP2_DONT_COLLIDE_INVISIBLE)) {
        vec3d to_ship;
        vec3d_normalized_dir(&to_ship, &sw.ship_objp->pos, &sw.weapon_objp->pos);
        if (vec3d_dot(&to_ship, &sw.weapon_objp->orient.fvec) < 0.0f) {
            wp->lifeleft = 0.001f;
            return 1;
        }
    }
    return 0;
}

// Tests the weapon's path (from its last position to its position moved on
// by lookahead seconds) against the ship. With report, a hit in a later
// frame is only reported (ms, rounded toward zero) and not applied. Returns
// 1 for a hit (also when the proximity fuse goes off).
static int collide_ship_weapon_check(const collide_sw &sw, float lookahead, int *report)
{
    object *ship_objp = sw.ship_objp;
    object *weapon_objp = sw.weapon_objp;
    ship *shipp = sw.shipp;
    const ship_class_info *sip = sw.sip;
    weapon_class_info *wip = sw.wip;
    if (report) {
        *report = 0;
    }
    if (!sip) {
        return 0;
    }
    if ((shipp->flags & SHIP_ARRIVING) || !(sip->flags & SCF_COLLIDES)) {
        return 0;
    }

    const float dist = vec3d_dist_quick(&ship_objp->pos, &weapon_objp->pos);
    if (weapon_objp->phys_info.speed > dist) {
        collide_note_threat(ship_objp, weapon_objp);
    }

    vec3d end;
    vec3d_scale_add(&end, &weapon_objp->pos, &weapon_objp->phys_info.vel, lookahead);
    const loaded_model *pm = collide_loaded_model(shipp->model_num);
    // Both model queries below start with this very sphere test (shield
    // and hull alike): a path that misses the sphere hits nothing, and
    // the model instance need not be set up for it.
    // The pass's grid answers for this frame's path (no look-ahead) alone.
    if ((lookahead == 0.0f && !collide_broad_may_touch(ship_objp, weapon_objp)) ||
        (pm && !collide_segment_meets_model_sphere(&weapon_objp->last_pos, &end, pm, &ship_objp->pos))) {
        return collide_ship_weapon_fuse(sw, dist);
    }

    ship_set_model_instance(ship_objp);

    model_collision_query mc;
    memset(&mc, 0, sizeof(mc));
    mc.model_num = shipp->model_num;
    mc.submodel_num = -1;
    mc.orientation = &ship_objp->orient;
    mc.position = &ship_objp->pos;
    mc.ray_start = &weapon_objp->last_pos;
    mc.ray_end = &end;

    const int has_shields = !(ship_objp->flags & OBJ_FLAG_NO_SHIELDS);
    const int pierce = (wip->flags2 & WCF2_PIERCE_SHIELDS) != 0;
    int hit = 0;
    int quadrant = -1;
    int test_hull = 1;
    model_collision_query result = mc;

    const loaded_model *shield_pm = model_get_polymodel(shipp->model_num);
    if (has_shields && shield_pm && shield_pm->shield_face_count > 0) {
        model_collision_query shield = mc;
        shield.flags = MC_TEST_SHIELD;
        if (model_collide(&shield)) {
            const int shield_quadrant = shield_point_quadrant(&shield.hit_local);
            if (!(shipp->flags & SHIP_DYING) && ship_is_shield_up(ship_objp, shield_quadrant)) {
                shield_hit_add_point(OBJ_INDEX(ship_objp), shield.hit_shield_face, &shield.hit_local);
                if (!pierce) {
                    hit = 1;
                    quadrant = shield_quadrant;
                    result = shield;
                    test_hull = 0;
                }
            }
        }
    }

    if (test_hull) {
        model_collision_query hull = mc;
        hull.flags = MC_TEST_MODEL;
        if (model_collide(&hull)) {
            hit = 1;
            result = hull;
            quadrant = -1;
            if (has_shields && !pierce && (sip->flags2 & SCF2_SURFACE_SHIELDS)) {
                quadrant = collide_quadrant_if_up(ship_objp, collide_shield_quadrant_at(&hull.hit_world, ship_objp));
            }
        }
    }
    ship_clear_model_instance(ship_objp);

    if (hit && report) {
        const float t = (lookahead + flFrametime) * result.hit_distance - flFrametime;
        *report = (int)(t * 1000.0f);
        if (*report > 0) {
            return 1;
        }
    }

    if (!hit) {
        return collide_ship_weapon_fuse(sw, dist);
    }

    script_hook *hook = &wip->ship_collision_hook;
    if (!(hook->override_chunk >= 0 && script_run_override(&Script_host, hook))) {
        collide_ship_weapon_apply(ship_objp, weapon_objp, &result.hit_world, quadrant, result.hit_submodel,
                                  &result.hit_normal);
    }
    if (hook->hook_chunk >= 0) {
        collide_set_hook_object("Self", weapon_objp);
        collide_set_hook_object("Ship", ship_objp);
        script_run_hook(&Script_host, hook);
        collide_remove_hook_var("Self");
        collide_remove_hook_var("Ship");
    }
    return 1;
}

// A laser close to a big hull: sweep its whole crossing at once and test
// again only when the ship may have drifted sideways by a small step.
static int collide_ship_weapon_near_big(const collide_sw &sw, obj_pair *pair)
{
    const object *ship_objp = sw.ship_objp;
    const object *weapon_objp = sw.weapon_objp;
    const ship_class_info *sip = sw.sip;
    const weapon_instance *wp = sw.wp;
    const float radius = ship_objp->radius;
    float step = radius * 0.0133333f;
    if (step < 2.0f) {
        step = 2.0f;
    }
    const float d = vec3d_dist(&ship_objp->pos, &weapon_objp->pos);
    const float weapon_vz = weapon_objp->phys_info.max_vel.z;
    const float ship_vz = ship_objp->phys_info.max_vel.z;
    const float accel_time = ship_objp->phys_info.forward_accel_time_const;

    // A weapon no faster than the ship never crosses it in a finite time:
    // test every frame instead.
    const float crossing_speed = weapon_vz - ship_vz;
    if (!(crossing_speed > 0.0f)) {
        if (collide_ship_weapon_check(sw, 0.0f, nullptr)) {
            return 0;
        }
        pair->next_check_time = timestamp(0);
        return 0;
    }
    const float t1 = (d + radius) / crossing_speed;
    float ship_speed = ship_objp->phys_info.speed;
    if (accel_time != 0.0f) {
        ship_speed += (sip->max_velocity.z - ship_speed) * (1.0f - expf(-t1 / accel_time));
    }
    const float closing = weapon_vz - ship_speed;
    if (!(closing > 0.0f)) {
        if (collide_ship_weapon_check(sw, 0.0f, nullptr)) {
            return 0;
        }
        pair->next_check_time = timestamp(0);
        return 0;
    }
    const float t = (radius + d) / closing;

    float limit = t;
    if (wp->lifeleft < limit) {
        limit = wp->lifeleft;
    }
    int report = 0;
    if (collide_ship_weapon_check(sw, limit, &report)) {
        if (report < 0) {
            return 1;
        }
        if (report <= (int)COLLIDE_NEAR_BIG_MARGIN_MS) {
            pair->next_check_time = 1;
        } else {
            pair->next_check_time = collide_timestamp_ms((float)report - COLLIDE_NEAR_BIG_MARGIN_MS);
        }
        return 0;
    }

    // Sideways drift of the ship across the weapon's path during the
    // crossing; without acceleration time or drift there is no step time,
    // so the pair is simply tested again at the next pass.
    if (accel_time == 0.0f) {
        pair->next_check_time = timestamp(0);
        return 0;
    }
    vec3d drift;
    const float along = vec3d_dot(&ship_objp->phys_info.vel, &weapon_objp->orient.fvec);
    vec3d_scale_add(&drift, &ship_objp->phys_info.vel, &weapon_objp->orient.fvec, -along);
    const float m = vec3d_mag_quick(&drift);
    const float lateral = (m + (ship_vz - m) * 0.5f * t / accel_time) * t;
    const float step_time = step / lateral * t;
    if (!(lateral > 0.0f) || !std::isfinite(step_time)) {
        pair->next_check_time = timestamp(0);
        return 0;
    }
    if (limit <= step_time) {
        return 1;
    }
    const float ms = step_time * 1000.0f;
    if (ms <= COLLIDE_NEAR_BIG_MARGIN_MS) {
        pair->next_check_time = 1;
    } else {
        pair->next_check_time = collide_timestamp_ms(truncf(ms - COLLIDE_NEAR_BIG_MARGIN_MS));
    }
    return 0;
}

int collide_ship_weapon_pair(obj_pair *pair)
{
    object *ship_objp = pair->a;
    object *weapon_objp = pair->b;
    if (collide_player_warpout_stage() >= 2 && ship_objp == player_obj) {
        return 0;
    }
    collide_sw sw;
    sw.wip = collide_weapon_class_of(weapon_objp);
    sw.shipp = ship_of_object(ship_objp);
    if (!sw.wip || !sw.shipp) {
        return 1;
    }
    sw.ship_objp = ship_objp;
    sw.weapon_objp = weapon_objp;
    sw.wp = collide_weapon_of(weapon_objp);
    sw.sip = collide_ship_class_of(ship_objp);
    if (sw.sip && (sw.sip->flags & SCF_BIG_SHIP) && sw.wip->subtype == WEAPON_SUBTYPE_PRIMARY &&
        vec3d_dist_squared(&ship_objp->pos, &weapon_objp->pos) < 1.2f * ship_objp->radius * ship_objp->radius) {
        return collide_ship_weapon_near_big(sw, pair);
    }
    if (collide_ship_weapon_check(sw, 0.0f, nullptr)) {
        return 0;
    }
    return weapon_cannot_reach(weapon_objp, ship_objp, pair);
}

// The flight of a live weapon between the gun and its end: ageing and
// expiry, trails, the fly-by sound, shot tracking, homing with its seeker
// cone and lead, and the local subspace missile's warp sequence.

#include "weapon/weapon_internal.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "fireball/fireballs.h"
#include "hud/hud.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "radar/radar.h"
#include "ship/ship.h"
#include "weapon/corkscrew.h"
#include "weapon/flak.h"
#include "weapon/swarm.h"
#include "weapon/trails.h"

#include <algorithm>
#include <cmath>

// Fly-by sound: reach from the eye and the pause before the next one.
#define WEAPON_FLYBY_DIST 55.0f
#define WEAPON_FLYBY_PAUSE_MS 200
// Heat seekers start searching this long after launch (seconds).
#define WEAPON_HEAT_SEARCH_DELAY 0.5f
// Targets below this radius are aimed at their centre.
#define WEAPON_SMALL_TARGET_RADIUS 40.0f
// A large target nearer than this gets a fresh aim point every frame.
#define WEAPON_AIM_REFRESH_DIST 500.0f
// A hostile decoy this near cuts the missiles it draws to a short life.
#define WEAPON_DECOY_CUT_DIST 40.0f
#define WEAPON_DECOY_CUT_LIFE 0.2f
// Missiles no older than this are spared the cut.
#define WEAPON_DECOY_CUT_MIN_AGE 0.5f
// Unset nearest distance of shot tracking.
#define WEAPON_NEAREST_NONE 99999.0f

// Mission time is fixed point, so the difference is converted to float seconds.
static float weapon_seconds_since_launch(const weapon_instance *wp)
{
    return f2fl(mission_time - wp->creation_time);
}

// Plain WCF_HOMING is enough to pass here, though weapon_home steers by the heat and aspect flags
// and warns when it finds neither.
static bool weapon_class_homes(const weapon_class_info *wip)
{
    return (wip->flags & (WCF_HOMING | WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) != 0;
}

static bool weapon_is_countermeasure(const object *o)
{
    const weapon_instance *wp = weapon_of_object(o);
    return wp && (weapon_class_of(wp)->flags & WCF_COUNTERMEASURE);
}

// Tells the player of a missile that has just locked on: once per missile.
static void weapon_maybe_play_lock_warning(weapon_instance *wp, const weapon_class_info *wip)
{
    if (!player_obj || wp->homing_object != player_obj || (wp->weapon_flags & WF_LOCK_WARNING_PLAYED)) {
        return;
    }
    // Nothing here clears the flag, so a missile that loses the player and finds him again stays
    // silent.
    wp->weapon_flags |= WF_LOCK_WARNING_PLAYED;
    weapon_play_sound_2d((wip->flags & WCF_HOMING_HEAT) ? WEAPON_SND_LOCK_WARNING_HEAT
                                                        : WEAPON_SND_LOCK_WARNING_ASPECT);
}

// How many homing weapons may lock on one ship at once (-1: no limit
// known).
static int weapon_ship_lock_limit()
{
    // A skill level outside the profile's table also yields -1, which keeps the index below in
    // range and switches the cap off.
    const ai_profile *profile = Mission_info.ai_profile;
    if (!profile || game_skill_level < 0 || game_skill_level >= AI_PROFILE_LEVELS) {
        return -1;
    }
    return profile->max_missiles_locked_on_player[game_skill_level];
}

// ---------------------------------------------------------------------------
// Target choice

void weapon_find_heat_target(object *obj, int num)
{
    // The nearest eligible ship or decoy inside the seeker cone becomes the homing object. The
    // caller steers by it from a later step or frame; nothing is turned here.
    if (!obj || num < 0 || num >= MAX_WEAPONS || Weapons[num].weapon_info_index < 0) {
        return;
    }
    weapon_instance *wp = &Weapons[num];
    const weapon_class_info *wip = weapon_class_of(wp);
    const object *old_homing = wp->homing_object;

    // The list head stands for "no target". Starting from it means a search that finds nothing
    // drops the old target and returns the missile to free flight; target_sig keeps its old value
    // then.
    wp->homing_object = &obj_used_list;
    float best = 99999.9f;
    const int lock_limit = weapon_ship_lock_limit();
    // The homing weapons on each ship, counted once for the whole search
    // (this weapon's own homing object never points ahead of the walk, so
    // the counts stay those of each ship's turn).
    static int homing_on[MAX_OBJECTS];
    bool counted = false;

    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        const bool is_decoy = weapon_is_countermeasure(o);
        if (o->type != OBJ_SHIP && !is_decoy) {
            continue;
        }
        if ((o->flags & OBJ_FLAG_PROTECTED) && (wp->weapon_flags & WF_SPAWNED)) {
            continue;
        }
        if (!iff_attacks(wp->team, obj_team(o))) {
            continue;
        }
        // The skill level caps how many missiles hunt one ship at once.
        if (o->type == OBJ_SHIP && !game_is_multiplayer() && lock_limit >= 0) {
            // Counting waits until a ship actually needs it, so a search that meets none skips the
            // cost.
            if (!counted) {
                ai_count_homing_weapons_all(homing_on);
                counted = true;
            }
            // The comparison is strict: with a limit of 3, a ship with 3 missiles on it is still
            // taken and one with 4 is passed over.
            if (homing_on[OBJ_INDEX(o)] > lock_limit) {
                continue;
            }
        }
        // In stage 3 a weapon is in warp, neither drawn nor colliding, so it cannot serve as a
        // target.
        if (is_decoy && Weapons[o->instance].lssm_stage == 3) {
            continue;
        }
        vec3d dir;
        float dist = vec3d_normalized_dir(&dir, &o->pos, &obj->pos);
        if (is_decoy) {
            // Decoys count as half as far away: one at 300 units weighs 150 and beats a ship at
            // 200.
            dist *= 0.5f;
        }
        // fov is the cosine of the cone's half angle, so 0.5 accepts targets up to 60 degrees off
        // the nose, and a larger value means a narrower cone.
        if (vec3d_dot(&dir, &obj->orient.fvec) > wip->fov && dist < best) {
            wp->homing_object = o;
            wp->target_sig = o->signature;
            best = dist;
        }
    }

    // A decoy drawing the missile off is news for the decoy's owner once.
    if (wp->homing_object != old_homing && weapon_is_countermeasure(wp->homing_object)) {
        weapon_cmeasure_evaded_notice(wp->homing_object);
    }
    weapon_maybe_play_lock_warning(wp, wip);
    // Clients are told only of a change, as the search may run every frame.
    if (multi_is_server() && wp->homing_object != old_homing) {
        send_homing_target(num);
    }
}

// Gives a freshly fired weapon its target, for shot tracking and, depending on the seeker, for
// steering. A heat seeker takes the target at once, while an aspect seeker needs a lock; without
// one it gets target_num but no homing object. Weapons whose parent is not a ship with an AI are
// left untouched.
void weapon_set_homing_target(int weapon_objnum, int parent_objnum, int target_objnum, int locked,
                              ship_subsys *target_subsys)
{
    if (weapon_objnum < 0 || weapon_objnum >= MAX_OBJECTS) {
        return;
    }
    object *wobj = &obj_array[weapon_objnum];
    weapon_instance *wp = weapon_of_object(wobj);
    if (!wp) {
        return;
    }
    const ship *parent_ship =
        (parent_objnum >= 0 && parent_objnum < MAX_OBJECTS) ? ship_of_object(&obj_array[parent_objnum]) : nullptr;
    if (!parent_ship || parent_ship->ai_index < 0) {
        return;
    }
    const weapon_class_info *wip = weapon_class_of(wp);
    object *target = (target_objnum >= 0 && target_objnum < MAX_OBJECTS) ? &obj_array[target_objnum] : nullptr;
    // Targets that are neither ships nor weapons keep -1, which differs from a real team, so they
    // pass the test for a foe below.
    int target_team = -1;
    if (target && (target->type == OBJ_SHIP || target->type == OBJ_WEAPON)) {
        target_team = obj_team(target);
    }

    // In a dogfight, targets on the traitor team count as foes even when the shooter is on that
    // team too.
    const bool dogfight_traitor = game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT) &&
                                  target_team == Iff_traitor;
    if (target && (target_team != parent_ship->team || dogfight_traitor)) {
        wp->target_num = target_objnum;
        wp->target_sig = target->signature;
        // A huge start value makes the first distance weapon_track_shot measures count as the
        // nearest so far.
        wp->nearest_dist = WEAPON_NEAREST_NONE;
        if ((wip->flags & WCF_HOMING_ASPECT) && locked) {
            wp->homing_object = target;
            wp->homing_subsys = target_subsys;
        } else if (wip->flags & WCF_HOMING_HEAT) {
            wp->homing_object = target;
            wp->homing_subsys = target_subsys;
        }
        weapon_maybe_play_lock_warning(wp, wip);
    } else {
        // With no target, or a friendly one, shot tracking is switched off; the homing object is
        // not touched.
        wp->target_num = -1;
        wp->target_sig = -1;
    }

    // An aspect seeker that flew off with a lock is given more time.
    if ((wip->flags & WCF_HOMING_ASPECT) && locked && wp->homing_object != &obj_used_list) {
        // A life of 10 seconds becomes 12.
        wp->lifeleft *= 1.2f;
    }
    ai_note_weapon_fired_at(target, wobj);
}

// ---------------------------------------------------------------------------
// Homing

// An aspect seeker looks for its target's signature among the ships again.
static void weapon_reacquire_aspect_target(weapon_instance *wp, int num)
{
    object *old = wp->homing_object;
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        if (!o) {
            continue;
        }
        // The signature identifies the ship, since an object slot can be reused by another.
        // Without a match the homing object stays as it was.
        if (o->signature == wp->target_sig) {
            wp->homing_object = o;
            wp->target_sig = o->signature;
            break;
        }
    }
    if (multi_is_server() && wp->homing_object != old) {
        send_homing_target(num);
    }
}

// Missiles that a hostile decoy near them draws off burn out at once.
static void weapon_decoy_cut_missiles(const object *decoy)
{
    // Called when one missile comes close to the decoy, but it goes through the whole missile
    // list, so others near the decoy are cut in the same call.
    const int decoy_team = obj_team(decoy);
    for (missile_obj *mo = Missile_obj_list.next; mo && mo != &Missile_obj_list; mo = mo->next) {
        if (mo->objnum < 0 || mo->objnum >= MAX_OBJECTS) {
            continue;
        }
        object *mobj = &obj_array[mo->objnum];
        weapon_instance *mwp = weapon_of_object(mobj);
        if (!mwp || !iff_attacks(decoy_team, mwp->team)) {
            continue;
        }
        if (weapon_seconds_since_launch(mwp) <= WEAPON_DECOY_CUT_MIN_AGE) {
            continue;
        }
        // The life is only ever shortened: a missile with 0.1 seconds left keeps its 0.1. The
        // expiry itself comes later, in weapon_process_post.
        if (vec3d_dist(&mobj->pos, &decoy->pos) < WEAPON_DECOY_CUT_DIST && mwp->lifeleft > WEAPON_DECOY_CUT_LIFE) {
            mwp->lifeleft = WEAPON_DECOY_CUT_LIFE;
        }
    }
}

// The point a homing weapon steers at; false when it should not steer this
// frame.
static bool weapon_home_aim_point(object *obj, weapon_instance *wp, const weapon_class_info *wip, object *hobj,
                                  float frame_time, vec3d *aim)
{
    if (wp->homing_subsys) {
        // The subsystem's position is refreshed while the object is a ship; otherwise the last
        // point found is used.
        if (hobj->type == OBJ_SHIP) {
            ship_subsys_world_position(&wp->homing_pos, hobj, wp->homing_subsys);
        }
        *aim = wp->homing_pos;
    } else if (weapon_is_countermeasure(hobj) && vec3d_dist(&obj->pos, &hobj->pos) < WEAPON_DECOY_CUT_DIST &&
               iff_attacks(wp->team, obj_team(hobj))) {
        weapon_decoy_cut_missiles(hobj);
        // The missile flies on unsteered for what is left of its shortened life.
        return false;
    } else if (hobj->radius < WEAPON_SMALL_TARGET_RADIUS) {
        *aim = hobj->pos;
    } else {
        // The zero vector in homing_pos means that no point has been picked yet.
        const bool never_set = vec3d_equal(&wp->homing_pos, &vmd_zero_vector) != 0;
        // A far target gets a new point about twice a second by chance: at a frame time of 0.02
        // seconds the odds are 0.04 per frame. In between, the stored point is reused.
        const bool renew = never_set || vec3d_dist(&obj->pos, &hobj->pos) < WEAPON_AIM_REFRESH_DIST ||
                           rand_float01() < 2.0f * frame_time;
        if (renew) {
            if (hobj->type == OBJ_SHIP) {
                const object *parent = (obj->parent >= 0 && obj->parent < MAX_OBJECTS) ? &obj_array[obj->parent]
                                                                                        : nullptr;
                if (never_set && parent && (parent->flags & OBJ_FLAG_PLAYER_SHIP)) {
                    // A player's missile goes for the subsystem the player
                    // targeted.
                    wp->attack_point_stamp = (wip->flags & WCF_HOMING_HEAT) ? 1 : 0;
                    wp->attack_point = vmd_zero_vector;
                    if (Player_ai && Player_ai->target_subsys && Player_ai->target_subsys->system_info) {
                        wp->attack_point = Player_ai->target_subsys->system_info->position;
                    }
                } else if (!never_set) {
                    wp->attack_point_stamp = 0;
                }
                // The cone passed on is never wider than a cosine of 0.8: a fov of 0.5 is raised
                // to 0.8, while 0.9 stays.
                ai_attacker_attack_point(hobj, obj, &wp->homing_pos, wip->fov > 0.8f ? wip->fov : 0.8f);
            } else {
                wp->homing_pos = hobj->pos;
            }
        }
        *aim = wp->homing_pos;
    }
    // A zero point is taken as "none found", so the weapon is not steered at the world's origin.
    return vec3d_equal(aim, &vmd_zero_vector) == 0;
}

// One frame of homing: settle the speed in free flight, check that the target is still the same
// object, report the threat to its AI, find the aim point, adjust life and lead, then set the
// desired velocity and turn. The early returns on a lost or changed target leave the previous
// desired velocity in place, so the missile coasts for that frame.
void weapon_home(object *obj, int num, float frame_time)
{
    if (!obj || num < 0 || num >= MAX_WEAPONS || Weapons[num].weapon_info_index < 0) {
        return;
    }
    weapon_instance *wp = &Weapons[num];
    const weapon_class_info *wip = weapon_class_of(wp);
    // During these stages weapon_lssm_step holds the missile's course; steering here would disturb
    // the warp.
    if (wp->lssm_stage >= 2 && wp->lssm_stage <= 4) {
        return;
    }
    float max_speed = wip->max_speed;
    if ((wip->flags2 & WCF2_LOCAL_SSM) && wp->lssm_stage == 5) {
        max_speed = wip->lssm_stage5_vel;
    }
    const bool heat = (wip->flags & WCF_HOMING_HEAT) != 0;
    const bool aspect = (wip->flags & WCF_HOMING_ASPECT) != 0;
    const float age = weapon_seconds_since_launch(wp);

    // Free flight: no steering, only the speed settles.
    if (wp->homing_object == &obj_used_list || age < wip->free_flight_time) {
        // The search repeats each frame while no target is found, and also during a free flight
        // that outlasts the delay.
        if (heat && age > WEAPON_HEAT_SEARCH_DELAY) {
            weapon_find_heat_target(obj, num);
        }
        float speed = obj->phys_info.speed;
        bool changed = false;
        if (speed > max_speed) {
            // The desired speed is set just below the current one, so the excess fades instead of
            // being cut at once.
            speed -= 4.0f * frame_time;
            changed = true;
        } else if (speed < max_speed / 4.0f && heat) {
            // A slow heat seeker is brought up to a quarter of its top speed, such as 50 for a
            // maximum of 200.
            speed = max_speed / 4.0f;
            changed = true;
        }
        if (changed) {
            vec3d_copy_scale(&obj->phys_info.desired_vel, &obj->orient.fvec, speed);
        }
        return;
    }

    object *hobj = wp->homing_object;
    // A different signature means the slot now holds another object. An aspect seeker goes back to
    // free flight, while a heat seeker forgets the subsystem, which belonged to the old target,
    // and goes on to the checks below.
    if (wp->target_sig > 0 && hobj->signature != wp->target_sig) {
        if (aspect) {
            wp->homing_object = &obj_used_list;
            return;
        }
        if (heat) {
            wp->homing_subsys = nullptr;
        }
    }

    switch (hobj->type) {
    case OBJ_SHIP:
        if (hobj->signature != wp->target_sig) {
            if (heat) {
                // The new choice is steered at from the next frame; this frame ends here.
                weapon_find_heat_target(obj, num);
            } else if (aspect) {
                weapon_reacquire_aspect_target(wp, num);
            }
            return;
        }
        break;
    case OBJ_WEAPON:
        if (!weapon_is_countermeasure(hobj)) {
            if (aspect) {
                weapon_reacquire_aspect_target(wp, num);
                return;
            }
            // A heat seeker looks for something better but still steers at
            // the old weapon this frame.
            if (heat) {
                weapon_find_heat_target(obj, num);
            }
        }
        break;
    case OBJ_NONE:
        if (aspect) {
            weapon_reacquire_aspect_target(wp, num);
        } else if (heat) {
            weapon_find_heat_target(obj, num);
        }
        return;
    // Other kinds of object are not steered at.
    default:
        return;
    }

    // The target's AI keeps the nearest weapon homing on it.
    if (hobj->type == OBJ_SHIP) {
        const ship *tship = ship_of_object(hobj);
        if (tship && tship->ai_index >= 0 && tship->ai_index < MAX_AI_INFO) {
            ai_info *taip = &Ai_info[tship->ai_index];
            const float dist = vec3d_dist(&obj->pos, &hobj->pos);
            // A homing_threat_obj of -1 means no threat is recorded; otherwise only a nearer
            // weapon replaces the entry.
            if (taip->homing_threat_obj == -1 || taip->homing_threat_dist > dist) {
                taip->homing_threat_obj = OBJ_INDEX(obj);
                taip->homing_threat_dist = dist;
            }
        }
    }

    vec3d aim;
    if (!weapon_home_aim_point(obj, wp, wip, hobj, frame_time, &aim)) {
        return;
    }

    vec3d dir;
    const float dist = vec3d_normalized_dir(&dir, &aim, &obj->pos);
    // A top speed of zero would divide by zero; a time of 0 also keeps the lead below from being
    // applied.
    const float time_to_target = max_speed > 0.0f ? dist / max_speed : 0.0f;
    vec3d unit_vel = obj->phys_info.vel;
    // A weapon at rest has no direction of travel, so its nose stands in for it.
    if (vec3d_normalize_quiet(&unit_vel) == 0.0f) {
        unit_vel = obj->orient.fvec;
    }
    // 1 means flying straight at the aim point, 0 across it and below 0 away from it.
    const float dot = vec3d_dot(&dir, &unit_vel);

    // About to pass the target: burst next frame rather than fly on.
    if (obj->phys_info.speed * frame_time * 4.0f + 10.0f > dist && dot < 0.0f) {
        const ship *tship = hobj->type == OBJ_SHIP ? ship_of_object(hobj) : nullptr;
        const bool exempt = tship && (tship->flags2 & SHIP2_DONT_COLLIDE_INVISIBLE);
        // The reach grows with speed: at 300 units per second and a 0.02 second frame it is 300 *
        // 0.02 * 4 + 10 = 34 units. The life is cut rather than ended here so that the burst goes
        // through the normal expiry in weapon_process_post.
        if (!exempt && wp->lifeleft > 0.01f) {
            wp->lifeleft = 0.01f;
        }
    }

    // Aspect seekers lead a target they are heading for.
    if (aspect && dot > 0.1f && time_to_target > 0.1f) {
        // The lead is capped at two seconds: 300 units away at a top speed of 100, a target moving
        // at 50 is led by 100 units, not 150. dir, dist and dot were taken before this, so the
        // tests below still measure the point without lead.
        vec3d_scale_add(&aim, &aim, &hobj->phys_info.vel, time_to_target < 2.0f ? time_to_target : 2.0f);
    }

    if (heat) {
        // A target outside the cone is given up only beyond 1.1 times the inner blast radius;
        // closer in, the missile stays with it.
        if (dot < wip->fov && dist > 1.1f * wip->shockwave.inner_radius) {
            weapon_find_heat_target(obj, num);
            return;
        }
    }
    if (heat || aspect) {
        // Looking away from the target burns the seeker's life.
        if (wip->fov < 0.95f) {
            // With dot 0.45 the missile loses an extra half second of life per second of flight; a
            // dot above 0.95 gives a little back.
            wp->lifeleft -= (0.95f - dot) * frame_time;
        }
    } else {
        Warning("Tried to make weapon '%s' home, but found it wasn't aspect-seeking or heat-seeking!", wip->name);
    }

    float speed = max_speed;
    if (dot < 0.9f) {
        // The terms with dot stay below 1, so at ordinary speeds the last one decides: a missile
        // with a top speed of 100 turns at 75.
        speed = std::max(std::max(0.2f, dot * std::fabs(dot)), 0.75f * max_speed);
    }
    if (age < 1.0f) {
        // The speed builds up over the first second: at half a second it is a quarter of the full
        // value.
        speed *= age * age;
    }

    vec3d_copy_scale(&obj->phys_info.desired_vel, &obj->orient.fvec, speed);
    // Swarm missiles get their speed here but are turned by swarm_steer, which weapon_process_post
    // calls right after.
    if (wp->swarm_index < 0) {
        // A weapon's physics has no rotational damping and no desired turn,
        // so each physics step stops its rotation (and turns it by nothing):
        // the homing turn owns the rotation and goes on from the rate it had
        // reached. Started from rest every frame, the acceleration limit
        // would keep the missile far below its class's turn rate.
        obj->phys_info.rotvel = wp->homing_rotvel;
        ai_turn_towards_point(&aim, obj, frame_time, wip->turn_time, nullptr, nullptr, 0.0f, 0, nullptr, 0);
        // Kept for the next frame, which resumes the turn from this rate.
        wp->homing_rotvel = obj->phys_info.rotvel;
        const float length = vec3d_mag(&obj->phys_info.desired_vel);
        // The turn has moved the nose, so the same speed is laid along the new direction;
        // otherwise the desired velocity would lag behind the turn.
        vec3d_copy_scale(&obj->phys_info.desired_vel, &obj->orient.fvec, length);
    }
}

// ---------------------------------------------------------------------------
// Per-frame steps

void weapon_pre_move(object *obj)
{
    weapon_instance *wp = weapon_of_object(obj);
    if (!wp) {
        return;
    }
    // Pairs with cscrew_post_move in weapon_process_post: the missile is put on the centre of its
    // helix here and wound about it again there, so both must run each frame.
    if (wp->cscrew_index >= 0) {
        cscrew_pre_move(obj);
    }
    if ((weapon_class_of(wp)->flags & WCF_FLAK) && wp->flak_index >= 0) {
        flak_maybe_detonate(obj);
    }
}

// The expiry of a weapon whose life ran out.
static void weapon_expire(object *obj, weapon_instance *wp, const weapon_class_info *wip)
{
    // Primaries simply vanish. Secondaries end through weapon_impact at their own position with no
    // object hit.
    if (wip->subtype != WEAPON_SUBTYPE_SECONDARY) {
        obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
        return;
    }
    if (!game_is_multiplayer()) {
        weapon_impact(obj, nullptr, &obj->pos);
        return;
    }
    // A client waits a while for the server's word on other missiles.
    if (multi_is_server() || wp->lifeleft < -2.0f || (wip->flags & WCF_CHILD)) {
        // Comes through on the server, on a client more than two seconds after expiry, and at once
        // for child weapons. Only the server sends the message.
        if (multi_is_server()) {
            send_weapon_detonate(obj);
        }
        weapon_impact(obj, nullptr, &obj->pos);
    }
}

static void weapon_trail_step(object *obj, weapon_instance *wp, const weapon_class_info *wip)
{
    if (!(wip->flags & WCF_TRAIL) || (wip->flags & WCF_CORKSCREW) || !wp->trail || wp->lssm_stage == 3) {
        return;
    }
    // A segment is added only when the trail's stamp has run out; in other frames the current
    // position is passed on without adding one.
    if (trail_stamp_elapsed(wp->trail)) {
        trail_add_segment(wp->trail, &obj->pos);
        trail_set_stamp(wp->trail);
    } else {
        trail_set_segment(wp->trail, &obj->pos);
    }
}

static void weapon_flyby_step(object *obj, weapon_instance *wp, const weapon_class_info *wip)
{
    if (wip->subtype != WEAPON_SUBTYPE_PRIMARY || !timestamp_is_set(Weapon_flyby_stamp) ||
        !timestamp_passed(Weapon_flyby_stamp)) {
        return;
    }
    // The shared stamp spaces the sounds of all weapons, while WF_NO_FLYBY limits each weapon to
    // one.
    if (!(wp->weapon_flags & WF_VISIBLE) || (wp->weapon_flags & WF_NO_FLYBY)) {
        return;
    }
    const float viewer_radius = viewer_obj ? viewer_obj->radius : 0.0f;
    vec3d dir;
    const float dist = vec3d_normalized_dir(&dir, &obj->pos, &r3d_eye_position);
    // Weapons within the viewer's own radius are skipped, as are those beyond earshot.
    if (dist <= viewer_radius || dist >= WEAPON_FLYBY_DIST) {
        return;
    }
    if (vec3d_dot(&dir, &r3d_eye_matrix.fvec) < 0.1f) {
        return;
    }
    // Heading nearly, but not quite, straight at the eye.
    const float heading = vec3d_dot(&obj->orient.fvec, &dir);
    // dir runs from the eye to the weapon, so -1 means flying straight at the eye. The accepted
    // band is about 11 to 37 degrees off that line, which is a near miss.
    if (heading <= -0.98f || heading >= -0.8f) {
        return;
    }
    weapon_play_sound_3d(WEAPON_SND_FLYBY, &obj->pos);
    Weapon_flyby_stamp = timestamp(WEAPON_FLYBY_PAUSE_MS);
    wp->weapon_flags |= WF_NO_FLYBY;
}

static void weapon_track_shot(object *obj, weapon_instance *wp)
{
    if (wp->target_num == -1) {
        return;
    }
    const object *target = weapon_object_if_alive(wp->target_num, wp->target_sig);
    // target_num stays set when the target is gone, so a subspace missile in stage 1 can still
    // warp; stage 2 then falls back on the missile's own position.
    if (!target) {
        return;
    }
    vec3d mid;
    // The middle of the frame's travel is measured, since a fast shot may be nearest between two
    // positions.
    vec3d_avg(&mid, &obj->pos, &obj->last_pos);
    const float dist = vec3d_dist(&mid, &target->pos);
    if (dist < wp->nearest_dist) {
        wp->nearest_dist = dist;
    } else if (dist > wp->nearest_dist + 1.0f) {
        // Moving away: the shot missed.
        wp->target_num = -1;
        // A subspace missile that passes its target before the jump gives up the warp and flies on
        // as an ordinary one.
        if (wp->lssm_stage == 1) {
            wp->lssm_stage = 0;
        }
    }
}

// Moves the warp on by at most one stage per frame. Stage 1 waits for the jump time, 2 flies into
// the entry effect, 3 is hidden in transit, 4 waits in the exit effect and 5 is the final run; 0
// is ordinary flight.
static void weapon_lssm_step(object *obj, weapon_instance *wp, const weapon_class_info *wip)
{
    switch (wp->lssm_stage) {
    case 1: {
        if (!timestamp_passed(wp->lssm_warpout_time)) {
            return;
        }
        if (wp->target_num == -1) {
            wp->lssm_stage = 0;
            return;
        }
        // Seven seconds is the floor: radius 10 at speed 100 gives 1.7 and becomes 7, while radius
        // 10 at speed 2 gives 11.5 and is kept.
        float warp_time = obj->phys_info.speed > 0.0f ? 2.0f * obj->radius / obj->phys_info.speed + 1.5f : 7.0f;
        if (warp_time <= 7.0f) {
            warp_time = 7.0f;
        }
        wp->lssm_warp_time = warp_time;
        // The fraction of the effect's life left after three seconds: 1 - 3 / 7, or about 0.57,
        // for a seven second warp. The effect is placed three seconds of flight ahead, so the
        // missile reaches it as stage 2 ends.
        wp->lssm_warp_pct = 1.0f - 3.0f / warp_time;
        vec3d at;
        vec3d_scale_add(&at, &obj->pos, &obj->phys_info.vel, 3.0f);
        wp->lssm_warp_idx = fireball_create(&at, FIREBALL_WARP, OBJ_INDEX(obj), 1.5f * obj->radius, 1, nullptr,
                                            warp_time, -1, &obj->orient);
        wp->lssm_stage = 2;
        break;
    }
    case 2: {
        object *effect = (wp->lssm_warp_idx >= 0 && wp->lssm_warp_idx < MAX_OBJECTS) ? &obj_array[wp->lssm_warp_idx]
                                                                                      : nullptr;
        // A missing or finished effect does not hold the missile up; it goes into transit at once.
        if (effect && effect->type == OBJ_FIREBALL && fireball_life_left_fraction(effect) > wp->lssm_warp_pct) {
            return;
        }
        obj->flags &= ~(OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES);
        const object *target = weapon_object_if_alive(wp->target_num, wp->target_sig);
        if (target) {
            // The delay is in milliseconds. With 2000 and a target moving at 50, the point lies
            // 100 units ahead of it.
            vec3d_scale_add(&wp->lssm_target_pos, &target->pos, &target->phys_info.vel,
                            (float)wip->lssm_warpin_delay / 1000.0f);
        } else {
            wp->lssm_target_pos = obj->pos;
        }
        wp->lssm_stage = 3;
        break;
    }
    case 3: {
        if (!timestamp_passed(wp->lssm_warpin_time)) {
            return;
        }
        const object *hobj = wp->homing_object != &obj_used_list ? wp->homing_object : nullptr;
        // The target's own radius is added so that the distance counts from its hull rather than
        // its centre.
        const float radius = wip->lssm_warpin_radius + (hobj ? hobj->radius : 0.0f);
        const matrix *plane = hobj ? &hobj->orient : &obj->orient;
        vec3d from;
        vec3d_rand_point_on_circle(&from, &wp->lssm_target_pos, plane, radius, 1);
        vec3d fvec;
        // At zero distance there is no direction to face, so the missile keeps its orientation.
        if (vec3d_normalized_dir(&fvec, &wp->lssm_target_pos, &from) > 0.0f) {
            matrix_from_vectors(&obj->orient, &fvec, nullptr, nullptr);
        }
        wp->lssm_warp_idx = fireball_create(&from, FIREBALL_WARP, OBJ_INDEX(obj), 1.5f * obj->radius, 0, nullptr,
                                            wp->lssm_warp_time, -1, &obj->orient);
        obj->pos = from;
        // The missile must stand still at the exit point until the effect has opened; stage 4
        // gives it speed again.
        obj->phys_info.speed = 0.0f;
        obj->phys_info.desired_vel = vmd_zero_vector;
        obj->phys_info.vel = vmd_zero_vector;
        wp->lssm_stage = 4;
        break;
    }
    case 4: {
        object *effect = (wp->lssm_warp_idx >= 0 && wp->lssm_warp_idx < MAX_OBJECTS) ? &obj_array[wp->lssm_warp_idx]
                                                                                      : nullptr;
        // The missile emerges at half of the effect's life, 3.5 seconds into a seven second warp.
        if (effect && effect->type == OBJ_FIREBALL && fireball_life_left_fraction(effect) > 0.5f) {
            return;
        }
        vec3d_copy_scale(&obj->phys_info.desired_vel, &obj->orient.fvec, wip->lssm_stage5_vel);
        // The velocity is set along with the desired one, so the missile leaves at full speed
        // instead of building it up.
        obj->phys_info.vel = obj->phys_info.desired_vel;
        obj->phys_info.speed = vec3d_mag(&obj->phys_info.vel);
        // Undoes what stage 2 switched off; without it the missile would stay unseen and hit
        // nothing.
        obj->flags |= OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES;
        wp->lssm_stage = 5;
        break;
    }
    default:
        break;
    }
}

// The steps run in a fixed order: ageing first, then effects and shot tracking, then steering, and
// the warp last. An expired weapon skips the rest.
void weapon_process_post(object *obj, float frametime)
{
    weapon_instance *wp = weapon_of_object(obj);
    if (!wp) {
        return;
    }
    const int num = obj->instance;
    const weapon_class_info *wip = weapon_class_of(wp);

    wp->lifeleft -= frametime;
    // A local subspace missile does not age while it warps.
    if ((wip->flags2 & WCF2_LOCAL_SSM) && wp->lssm_stage != 0 && wp->lssm_stage != 5) {
        wp->lifeleft += frametime;
    }
    if (wp->lifeleft < 0.0f) {
        weapon_expire(obj, wp, wip);
        // On a client that is still waiting for the server, this return also stops steering and
        // trail updates, while the life keeps running down toward the two second limit.
        return;
    }

    if (weapon_class_homes(wip) && hud_gauge_is_active(HUD_GAUGE_RADAR)) {
        radar_add_contact(obj);
    }
    weapon_trail_step(obj, wp, wip);
    if (wip->flags & WCF_THRUSTERS) {
        weapon_thruster_anim_frame(wp, obj, frametime);
    }
    weapon_flyby_step(obj, wp, wip);
    // Must come before the warp step, so that a miss noticed this frame cancels the jump before
    // stage 1 can start it.
    weapon_track_shot(obj, wp);
    if (wip->flags & WCF_PARTICLE_SPEW) {
        weapon_particle_spew(obj);
    }
    if (weapon_class_homes(wip)) {
        weapon_home(obj, num, frametime);
        // Follows weapon_home, which sets the speed of swarm missiles but leaves their turn to
        // this call.
        if (wp->swarm_index >= 0) {
            swarm_steer(obj, frametime);
        }
        if (wp->cscrew_index >= 0) {
            cscrew_post_move(obj, frametime);
        }
    } else if (wp->cscrew_index >= 0) {
        // A corkscrew that does not home still winds about its straight
        // course; the pre-move step moved it onto the centre.
        cscrew_post_move(obj, frametime);
    }
    if (wip->flags2 & WCF2_LOCAL_SSM) {
        weapon_lssm_step(obj, wp, wip);
    }
}

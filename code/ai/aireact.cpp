// Reactions of AI ships to what happens around them: the behaviour a ship
// falls back on without goals, what a hit makes it do, the guards' threat
// scans, the limit on the player's attackers, the clean-up when a ship
// leaves, and the player's friendly-fire account.

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "asteroid/asteroid.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "iff_defs/iff_defs.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "math/floating.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/afterburner.h"
#include "ship/ship.h"
#include "ship/shipmsg.h"
#include "ship/shiptype.h"
#include "weapon/weapon.h"

#include <strings.h>

namespace {

// Returns null for an object that is no ship and for a ship whose ai_index is out of range, so
// callers must test the result. A result other than null also proves that ship_of_object finds a
// ship for the same object.
ai_info *ai_of_obj(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

// A null ship or a class index out of range yields no flags, so flag tests on the result simply
// fail and callers need no check of their own.
uint class_flags(const ship *shipp)
{
    return (shipp && shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES)
               ? Ship_classes[shipp->ship_class].flags
               : 0;
}

bool fighter_or_bomber(const ship *shipp)
{
    return (class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER)) != 0;
}

// An object slot can be taken over by another object, so the number alone does not identify one.
// The signature stored with the number has to match as well, or the reference counts as dead.
bool ref_alive(int objnum, int sig)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE &&
           obj_array[objnum].signature == sig;
}

int max_player_attackers()
{
    const ai_profile *profile = Mission_info.ai_profile;
    // Without a profile the limit is 99; otherwise it depends on the skill index.
    return profile ? profile->max_player_attackers[ai_skill_index()] : 99;
}

// True when objnum is in the record's ignore slots; stale entries are
// emptied on the way.
bool is_ignored(ai_info *aip, int objnum)
{
    // Stale slots are emptied before the comparison, since a new object may by now use the old
    // number and would otherwise be ignored in its place.
    if (aip->ignore_obj != AI_IGNORE_EMPTY && !ref_alive(aip->ignore_obj, aip->ignore_sig)) {
        aip->ignore_obj = AI_IGNORE_EMPTY;
    }
    bool found = aip->ignore_obj == objnum;
    // The loop runs on after a match so that the remaining stale slots are emptied too.
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        if (aip->ignore_list_obj[i] != AI_IGNORE_EMPTY && !ref_alive(aip->ignore_list_obj[i], aip->ignore_list_sig[i])) {
            aip->ignore_list_obj[i] = AI_IGNORE_EMPTY;
        }
        if (aip->ignore_list_obj[i] == objnum) {
            found = true;
        }
    }
    return found;
}

// The limit on the AI ships attacking a player's ship X: at the limit the
// nearest attacker backs off; above it the caller must not attack. True
// when the attack may go ahead.
bool player_attacker_limit_allows(object *x, const object *deciding)
{
    // This is more than a test: at the limit it changes the behaviour of another ship, so call it
    // when an attack is really about to be decided. Targets other than a player's ship pass
    // without a count.
    if (!x || !(x->flags & OBJ_FLAG_PLAYER_SHIP)) {
        return true;
    }
    const int count = ai_count_attackers(OBJ_INDEX(x));
    const int limit = max_player_attackers();
    // With a limit of 3, a count of 2 passes, a count of 3 passes after one attacker has been
    // asked to leave, and a count of 4 is refused.
    if (count == limit) {
        ai_release_one_attacker(x, deciding);
        return true;
    }
    return count < limit;
}

}  // namespace


// Picks mode and submode from the class flags and restarts the submode clock. Fighters and bombers
// look for an enemy within 1000 and go into chase, support ships look for a safe spot, and the
// remaining ships wait or act as sentry guns. An object without a valid AI record is left alone.
void ai_default_behaviour(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    const uint cflags = (shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES)
                            ? Ship_classes[shipp->ship_class].flags
                            : 0;
    // An instructor is kept out of the chase branch even in a fighter, and so ends up in one of
    // the branches below.
    if ((cflags & (SCF_FIGHTER | SCF_BOMBER)) && !ai_is_instructor(objp)) {
        const ai_profile *profile = Mission_info.ai_profile;
        const int max_attackers = profile ? profile->max_player_attackers[ai_skill_index()] : 99;
        ai_set_target(aip, ai_find_nearest_enemy(OBJ_INDEX(objp), 1000.0f, max_attackers));
        aip->mode = AI_MODE_CHASE;
        aip->submode = CHASE_SUB_ATTACK;
    } else if (cflags & SCF_SUPPORT) {
        aip->mode = AI_MODE_SAFETY;
        aip->submode = SAFETY_SUB_PICK_SPOT;
        aip->flags &= ~AI_FLAG_REARMING_OTHER;
    } else {
        aip->mode = (cflags & SCF_SENTRYGUN) ? AI_MODE_SENTRY_GUN : AI_MODE_NONE;
    }
    aip->submode_start = mission_time;
    // No goal is active from here on, which also takes away a GOAL_ACTIVE_RESERVED left by a
    // retaliation or a guard's attack.
    aip->active_goal_index = GOAL_NO_ACTIVE;
}

// Finds the AI ship nearest to obj that is chasing it and gives that ship something else to do:
// back to its guard station, or a fresh start through ai_default_behaviour with obj on its ignore
// slot for a while. If no ship qualifies, nothing changes.
void ai_release_one_attacker(object *obj, const object *deciding)
{
    if (!obj) {
        return;
    }
    const int objnum = OBJ_INDEX(obj);
    const int team = obj_team(obj);
    object *best = nullptr;
    float best_dist = 10000000.0f;
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        const ship *sp = ship_of_object(o);
        const ai_info *aip = ai_of_obj(o);
        // Player ships are passed over, so the one sent away is a ship the AI steers.
        if (!sp || !aip || (o->flags & OBJ_FLAG_PLAYER_SHIP)) {
            continue;
        }
        if (aip->mode != AI_MODE_CHASE || aip->target_obj != objnum || team < 0 || !iff_attacks(sp->team, team)) {
            continue;
        }
        const float d = vec3d_dist_quick(&o->pos, &obj->pos);
        if (d < best_dist) {
            best_dist = d;
            best = o;
        }
    }
    if (!best) {
        return;
    }
    ai_info *aip = ai_of_obj(best);
    if (aip->active_goal_index == GOAL_ACTIVE_RESERVED) {
        const bool homing = aip->homing_threat_obj >= 0 && aip->homing_threat_obj < MAX_OBJECTS &&
                            obj_array[aip->homing_threat_obj].type == OBJ_WEAPON;
        if (aip->mode == AI_MODE_EVADE_WEAPON &&
            (!timestamp_is_set(aip->mode_end_stamp) || aip->mode_end_stamp == -1 ||
             timestamp_passed(aip->mode_end_stamp) || (!homing && aip->threat_weapon_obj == -1))) {
            aip->mode = aip->resume_mode;
            aip->submode = aip->resume_submode;
            aip->submode_start = mission_time;
            aip->mode_end_stamp = -1;
            return;
        }
        // A ship that was guarding before this chase goes back to its station when the fight has
        // drifted too far from its charge. For a charge of radius 50 the leash is (50 + 250) * 6 =
        // 1800, and both distances have to exceed it.
        if (aip->resume_mode == AI_MODE_GUARD && ref_alive(aip->guard_obj, aip->guard_sig)) {
            const object *guarded = &obj_array[aip->guard_obj];
            const float leash = (guarded->radius + 250.0f) * 6.0f;
            const object *cur = deciding ? deciding : best;
            // The attacker's enemy is obj itself (it chases obj).
            if (vec3d_dist(&cur->pos, &guarded->pos) > leash && ship_of_object(obj) &&
                vec3d_dist(&obj->pos, &guarded->pos) > leash) {
                aip->mode = aip->resume_mode;
                aip->submode = GUARD_SUB_STATION;
                aip->submode_start = mission_time;
                return;
            }
        }
    }
    // A filled ignore slot without AI_FLAG_IGNORE_EXPIRES is a lasting one. It must not be
    // overwritten by the temporary entry below, so here the ship just drops its target and starts
    // over.
    if (aip->ignore_obj != AI_IGNORE_EMPTY && !(aip->flags & AI_FLAG_IGNORE_EXPIRES)) {
        ai_set_target(aip, -1);
        aip->target_obj = -1;
        ai_default_behaviour(best);
        return;
    }
    // The target has to be copied into the ignore slot before target_obj is cleared. The signature
    // goes with it, because is_ignored empties a slot whose signature no longer matches.
    aip->ignore_obj = aip->target_obj;
    aip->ignore_sig = (aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS) ? obj_array[aip->target_obj].signature : -1;
    aip->flags |= AI_FLAG_IGNORE_EXPIRES;
    // The spread of 20000 to 29000 milliseconds keeps ships released close together from all
    // coming back at the same moment.
    aip->ignore_end_stamp = timestamp(20000 + 1000 * (rand_counted() % 10));
    aip->target_obj = -1;
    ai_default_behaviour(best);
}

// Turns the ship against obj: new target, chase mode with the attack submode, and
// GOAL_ACTIVE_RESERVED in place of the goal that was active. It gives up without touching the
// ship's own record when the player-attacker limit refuses or when obj's awacs level for this ship
// is below 1.
void ai_retaliate(ai_info *aip, object *obj)
{
    if (!aip || !obj || aip->ship_index < 0) {
        return;
    }
    const int own_objnum = Ships[aip->ship_index].objnum;
    const object *own = (own_objnum >= 0 && own_objnum < MAX_OBJECTS) ? &obj_array[own_objnum] : nullptr;
    if (!player_attacker_limit_allows(obj, own)) {
        return;
    }
    if (awacs_get_level(obj, &Ships[aip->ship_index], 1) < 1.0f) {
        return;
    }
    const int objnum = OBJ_INDEX(obj);
    // Must come before ai_set_target: the lock time gathered belongs to the old target and is kept
    // when the attacker already is the target.
    if (objnum != aip->target_obj) {
        aip->aspect_lock_age = 0.0f;
    }
    ai_set_target(aip, objnum);
    // mission_time is fixed point with F1_0 to the second, so this lies 20 seconds ahead.
    aip->enemy_scan_time = mission_time + F1_0 * 20;
    aip->active_goal_index = GOAL_ACTIVE_RESERVED;
    // Saved before the next line clears it, otherwise the earlier subsystem would be lost.
    aip->prev_target_subsys = aip->target_subsys;
    aip->target_subsys = nullptr;
    aip->target_subsys_obj = -1;
    ai_clear_attack_path(aip);
    aip->resume_submode = aip->mode;
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_ATTACK;
    aip->submode_start = mission_time;
}

// Attackers of x by the attacker rule of the player-attacker limit.
static int attackers_of(const object *x)
{
    return x ? ai_count_attackers(OBJ_INDEX(x)) : 0;
}

// Sends a guard after obj, which may be a ship, a bomb or an asteroid. A guard on station leaves
// it and notes how to return; a guard already fighting changes target only if its present one is
// gone or has more attackers than obj. Callers may offer several threats in a row, since each
// offer is weighed against the current target.
void ai_guard_attack_object(object *guard_objp, object *obj)
{
    ai_info *aip = ai_of_obj(guard_objp);
    ship *gship = ship_of_object(guard_objp);
    if (!aip || !obj || guard_objp == obj || obj->type == OBJ_GHOST || guard_objp->type == OBJ_GHOST ||
        (aip->flags & AI_FLAG_NO_DYNAMIC_GOALS)) {
        return;
    }
    const int objnum = OBJ_INDEX(obj);
    const ship *xship = ship_of_object(obj);
    // The ignore slots, the team, the attacker limit and visibility matter for ships; a bomb or an
    // asteroid skips these tests.
    if (xship) {
        if (is_ignored(aip, objnum) || xship->team == gship->team) {
            return;
        }
        if (!player_attacker_limit_allows(obj, guard_objp)) {
            return;
        }
        // All three conditions are needed to refuse: a ship with a low awacs level is still
        // accepted if it has no stealth flag, or if the guard's own visibility check returns 1.
        if (awacs_get_level(obj, gship, 1) < 1.0f && (xship->flags2 & SHIP2_STEALTH) &&
            ai_stealth_target_visibility(guard_objp, obj) != 1) {
            return;
        }
    }
    if (aip->target_obj == -1) {
        aip->retarget_stamp = timestamp(0);
    }
    if (aip->submode == GUARD_SUB_STATION || aip->submode == GUARD_SUB_HOLD) {
        if (xship) {
            // Guards that are not small ships stay on station when the threat is a ship, yet they
            // may still take on a bomb or an asteroid.
            if (!(class_flags(gship) & SCF_SMALL_SHIP)) {
                return;
            }
            if (!player_attacker_limit_allows(obj, guard_objp)) {
                return;
            }
        }
        if (aip->target_obj != objnum) {
            aip->aspect_lock_age = 0.0f;
        }
        aip->retarget_stamp = timestamp(0);
        ai_set_target(aip, objnum);
        // The way back: resume_mode marks this chase as part of guard duty, which the branch below
        // and ai_release_one_attacker both look for.
        aip->resume_mode = AI_MODE_GUARD;
        aip->resume_submode = aip->submode;
    } else {
        // A ship whose chase did not begin as guard duty is not pulled away from it.
        if (aip->resume_mode != AI_MODE_GUARD) {
            return;
        }
        const int t = aip->target_obj;
        if (t < 0 || t >= MAX_OBJECTS || obj_array[t].type == OBJ_NONE) {
            if (!player_attacker_limit_allows(obj, guard_objp)) {
                return;
            }
        } else {
            const int t_attackers = attackers_of(&obj_array[t]);
            // Spreads guards over the threats. With three attackers on the present target and one
            // on obj the guard switches; with two on each it stays, and a target it fights alone
            // is not abandoned.
            if (t_attackers < 2 || attackers_of(obj) >= t_attackers) {
                return;
            }
            if (!player_attacker_limit_allows(obj, guard_objp)) {
                return;
            }
        }
        ai_set_target(aip, objnum);
    }
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_ATTACK;
    aip->submode_start = mission_time;
    // ai_ship_hit recognises a guard that has left guard mode by this value and keeps offering it
    // attackers.
    aip->active_goal_index = GOAL_ACTIVE_RESERVED;
}

// Looks for threats to the guard's charge in order of urgency: bombs homing on it, then hostile
// ships, then asteroids if the guard still has no target. Whatever is found goes to
// ai_guard_attack_object, which has the last word. Nothing happens if the guarded object is gone.
void ai_guard_threat_scan(object *guard)
{
    ai_info *aip = ai_of_obj(guard);
    ship *gship = ship_of_object(guard);
    if (!aip || !ref_alive(aip->guard_obj, aip->guard_sig)) {
        return;
    }
    object *charge = &obj_array[aip->guard_obj];
    // For a charge of radius 50 this is (50 + 250) * 3 = 900; the asteroid search further down
    // uses a factor of 2 and so reaches 600.
    const float reach = (charge->radius + 250.0f) * 3.0f;

    // Bombs on their way to the charge come first.
    object *bomb = nullptr;
    float bomb_dist = 0.0f;
    for (int i = 0; i < MAX_WEAPONS; i++) {
        const weapon_instance *wp = &Weapons[i];
        if (wp->weapon_info_index < 0 || wp->objnum < 0 || wp->objnum >= MAX_OBJECTS) {
            continue;
        }
        if (!(Weapon_classes[wp->weapon_info_index].flags & WCF_BOMB) || wp->homing_object != charge ||
            wp->lssm_stage == 3) {
            continue;
        }
        object *wobj = &obj_array[wp->objnum];
        // Whether a bomb counts depends on its distance to the charge, but among those that count
        // the one nearest to the guard wins, as it can be reached soonest.
        if (vec3d_dist(&wobj->pos, &charge->pos) > reach) {
            continue;
        }
        const float d = vec3d_dist(&wobj->pos, &guard->pos);
        if (!bomb || d < bomb_dist) {
            bomb = wobj;
            bomb_dist = d;
        }
    }
    if (bomb) {
        ai_guard_attack_object(guard, bomb);
        return;
    }

    const int charge_objnum = OBJ_INDEX(charge);
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        const ship *sp = ship_of_object(o);
        if (!sp || o == guard || !iff_attacks(gship->team, sp->team)) {
            continue;
        }
        const int type = Ship_classes[sp->ship_class].ship_type;
        if (type < 0 || type >= (int)Ship_types.size() || !(Ship_types[type].ai_flags & STI_AI_GUARDS_ATTACK)) {
            continue;
        }
        const ai_info *oaip = ai_of_obj(o);
        const float to_charge = vec3d_dist(&o->pos, &charge->pos);
        // Within reach any hostile ship of a suitable type counts. Farther out, up to 3000, it has
        // to have the charge itself as its target.
        if (to_charge <= reach || (to_charge <= 3000.0f && oaip && oaip->target_obj == charge_objnum)) {
            ai_guard_attack_object(guard, o);
        }
    }

    // target_obj is read again after the ship loop, so asteroids are considered only if none of
    // the ships became the target.
    if (aip->target_obj == -1 && Asteroid_field.initial_count > 0) {
        object *aimed = nullptr;
        object *slow = nullptr;
        float aimed_dist = 0.0f;
        float slow_dist = 0.0f;
        const float near = (charge->radius + 250.0f) * 2.0f;
        for (int i = 0; i < MAX_ASTEROIDS; i++) {
            if (!(Asteroids[i].flags & 1) || Asteroids[i].objnum < 0 || Asteroids[i].objnum >= MAX_OBJECTS) {
                continue;
            }
            object *a = &obj_array[Asteroids[i].objnum];
            if (vec3d_dist(&a->pos, &charge->pos) > near) {
                continue;
            }
            const float d = vec3d_dist(&a->pos, &guard->pos);
            // Rocks heading for the charge are kept apart from the others, so that even a distant
            // one of them is preferred to a nearer harmless rock.
            if (asteroid_endangered_ship(a) == charge_objnum) {
                if (!aimed || d < aimed_dist) {
                    aimed = a;
                    aimed_dist = d;
                }
            } else if (vec3d_mag_quick(&a->phys_info.vel) < guard->phys_info.max_vel.z) {
                if (!slow || d < slow_dist) {
                    slow = a;
                    slow_dist = d;
                }
            }
        }
        object *pick = aimed ? aimed : slow;
        if (pick) {
            ai_guard_attack_object(guard, pick);
        }
    }
}

// A hit by a protected ship's weapon: a fighter or bomber without a target
// dodges instead of fighting back.
static void evade_protected_fire(ship *shipp, ai_info *aip)
{
    if (!fighter_or_bomber(shipp) || aip->target_obj != -1) {
        return;
    }
    if (aip->mode == AI_MODE_CHASE) {
        // Under steady fire this is reached again and again; the test keeps submode_start from
        // being reset with every hit.
        if (aip->submode != CHASE_SUB_EVADE_WEAPON) {
            aip->submode = CHASE_SUB_EVADE_WEAPON;
            aip->submode_start = mission_time;
        }
    } else if (aip->mode != AI_MODE_EVADE_WEAPON) {
        ai_start_evade_weapon(aip);
    }
}

// Handles a hit by a weapon or a collision with another ship. It first finds out who is
// responsible, then alerts the ship's guards, and last decides by mode, submode and health whether
// the ship itself dodges, fights back or carries on. The early returns are ordered, so moving a
// step also changes which ships still get to it.
void ai_ship_hit(object *hit_obj, object *other_obj, const vec3d *hitpos, int quadrant, const vec3d *hit_normal)
{
    (void)quadrant;
    ship *shipp = ship_of_object(hit_obj);
    ai_info *aip = ai_of_obj(hit_obj);
    if (!shipp || !aip || !other_obj) {
        return;
    }
    const bool is_player = (hit_obj->flags & OBJ_FLAG_PLAYER_SHIP) != 0;
    // The player's ship reacts only while the AI flies it.
    if ((is_player && !player_ai_controlled) || aip->mode == AI_MODE_WARP_OUT || aip->mode == AI_MODE_PLAY_DEAD) {
        return;
    }
    const ship *hitter_ship = ship_of_object(other_obj);
    // Stands before the team test below, because a small ship has to steer around a big one even
    // if the two are friends.
    if (hitter_ship && !(class_flags(shipp) & SCF_BIG_SHIP) && (class_flags(hitter_ship) & SCF_BIG_SHIP)) {
        ai_start_detour(hit_obj, other_obj, hitpos, hit_normal);
    }

    const bool weapon_hit = other_obj->type == OBJ_WEAPON;
    object *attacker = nullptr;
    if (weapon_hit) {
        // The shooter may be gone by the time its weapon hits. The signature test keeps the blame
        // from falling on a new object in the same slot.
        if (!ref_alive(other_obj->parent, other_obj->parent_sig)) {
            return;
        }
        attacker = &obj_array[other_obj->parent];
        if (attacker->flags & OBJ_FLAG_PROTECTED) {
            evade_protected_fire(shipp, aip);
            return;
        }
        ai_player_friendly_fire(attacker, hit_obj, other_obj);
        ship_msg_help(shipp);
    } else if (hitter_ship) {
        if (hitter_ship->team == shipp->team) {
            return;
        }
        attacker = other_obj;
    } else {
        return;
    }
    if (attacker->flags & OBJ_FLAG_PROTECTED) {
        return;
    }
    const int attacker_objnum = OBJ_INDEX(attacker);
    ai_info *attacker_aip = ai_of_obj(attacker);
    if (attacker_aip) {
        attacker_aip->getaway_time = mission_time;
        attacker_aip->last_hit_target_signature = hit_obj->signature;
    }
    aip->hit_time = mission_time;

    // These ships have their hit recorded but do not react further, and their guards are not
    // called either.
    if (aip->flags & (AI_FLAG_KAMIKAZE | AI_FLAG_NO_DYNAMIC_GOALS)) {
        return;
    }
    const float hull_fraction =
        shipp->ship_max_hull_strength > 0.0f ? hit_obj->hull_strength / shipp->ship_max_hull_strength : 1.0f;
    // Below 30 percent hull, waiting for repairs under fire is given up. A player's ship flown by
    // the AI gets the new stamp but keeps its rearm request.
    if ((aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED)) && hull_fraction < 0.3f) {
        aip->rearm_check_stamp = timestamp(30000);
        if (!is_player) {
            ai_abort_rearm(hit_obj);
        }
    }
    // Building a bomb lock is worth taking hits for.
    const ship_weapon *sw = &shipp->weapons;
    const int bank = sw->current_secondary_bank;
    if (bank >= 0 && bank < MAX_SHIP_SECONDARY_BANKS && sw->secondary_bank_weapons[bank] >= 0 &&
        sw->secondary_bank_ammo[bank] > 0 && (aip->flags & AI_FLAG_SEEKING_LOCK) && aip->aspect_lock_age > 0.1f) {
        const uint wflags = Weapon_classes[sw->secondary_bank_weapons[bank]].flags;
        if ((wflags & WCF_BOMB) && (wflags & WCF_HOMING_ASPECT)) {
            return;
        }
    }
    // The ship is already strafing its attacker, so the run goes on; a weapon hit may at most
    // direct it to a turret.
    if (aip->mode == AI_MODE_STRAFE && aip->target_obj == attacker_objnum) {
        if (weapon_hit) {
            ai_maybe_target_turret(hit_obj, other_obj);
        }
        return;
    }

    // The ship's guards go for the attacker.
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        ai_info *gaip = ai_of_obj(o);
        if (!gaip || o == hit_obj) {
            continue;
        }
        // The reserved goal covers guards that are chasing at the moment and are therefore no
        // longer in guard mode.
        if (gaip->mode != AI_MODE_GUARD && gaip->active_goal_index != GOAL_ACTIVE_RESERVED) {
            continue;
        }
        const bool guards_ship = gaip->guard_obj == OBJ_INDEX(hit_obj);
        // Without the test for a valid wing number, a ship with wingnum -1 would match every guard
        // whose guard_wing is -1.
        const bool guards_wing = shipp->wingnum >= 0 && gaip->guard_wing == shipp->wingnum;
        if (guards_ship || guards_wing) {
            ai_guard_attack_object(o, attacker);
        }
    }

    if (!(class_flags(shipp) & SCF_SMALL_SHIP)) {
        return;
    }
    if (is_ignored(aip, attacker_objnum)) {
        // Only fighters and bombers stop here for an ignored attacker; when idle they at least
        // dodge. Other small ships go on to the mode check.
        if (fighter_or_bomber(shipp)) {
            if (aip->mode == AI_MODE_NONE) {
                aip->mode = AI_MODE_CHASE;
                aip->submode = CHASE_SUB_EVADE;
                aip->submode_start = mission_time;
            }
            return;
        }
    }

    switch (aip->mode) {
    case AI_MODE_CHASE:
        if (aip->submode == CHASE_SUB_ATTACK_LOCKED) {
            return;
        }
        if (weapon_hit && ai_maybe_strafe_on_hit(hit_obj, OBJ_INDEX(other_obj))) {
            return;
        }
        // Then as a guard: a guard far from its charge keeps to it.
        // fall through
    case AI_MODE_GUARD:
        // The mode is tested again because chasing ships fall through to this point, and the
        // distance rule of 500 is meant for ships still in guard mode.
        if (aip->mode == AI_MODE_GUARD && ref_alive(aip->guard_obj, aip->guard_sig) &&
            vec3d_dist(&hit_obj->pos, &obj_array[aip->guard_obj].pos) > 500.0f) {
            return;
        }
        break;
    case AI_MODE_STAY_NEAR:
    case AI_MODE_STILL:
    case AI_MODE_BE_REARMED:
    case AI_MODE_STRAFE:
    case AI_MODE_PLAY_DEAD:
        break;
    case AI_MODE_WAYPOINTS:
        if (!fighter_or_bomber(shipp)) {
            return;
        }
        break;
    case AI_MODE_SAFETY:
        // A spot chosen less than a second ago is kept; otherwise a burst of hits would restart
        // the choice with each shot.
        if (aip->submode == SAFETY_SUB_PICK_SPOT && mission_time - aip->submode_start < F1_0) {
            return;
        }
        aip->submode = SAFETY_SUB_PICK_SPOT;
        aip->submode_start = mission_time;
        return;
    case AI_MODE_BAY_EMERGE:
        if (mission_time - aip->submode_start < F1_0 * 5) {
            return;
        }
        break;
    default:
        if (aip->mode <= 20) {
            return;
        }
        break;
    }

    if (timestamp_is_set(aip->retarget_stamp) && timestamp_passed(aip->retarget_stamp)) {
        aip->flags &= ~(AI_FLAG_WING_FORMATION | AI_FLAG_OBJECT_FORMATION);
    }
    // Noted before the hostility test, so the last attacker may also be one this ship does not
    // fight.
    aip->last_attacker_obj = attacker_objnum;
    aip->last_attacker_sig = attacker->signature;

    const int attacker_team = obj_team(attacker);
    if (attacker_team < 0 || !iff_attacks(shipp->team, attacker_team)) {
        return;
    }
    // A fighter or bomber with some other target turns on whoever hit it. The chase branch below
    // thus deals with ships already after the attacker, and with small ships that are neither
    // fighter nor bomber.
    if (aip->target_obj != attacker_objnum && fighter_or_bomber(shipp)) {
        ai_retaliate(aip, attacker);
    } else if (aip->mode == AI_MODE_CHASE) {
        // Either condition is enough: a hull above 90 percent or shields above 80 percent.
        const bool healthy = hull_fraction > 0.9f || obj_get_shield_fraction(hit_obj) > 0.8f;
        const int sub = aip->submode;
        if (healthy && (sub == CHASE_SUB_ATTACK || sub == CHASE_SUB_CLOSE_ATTACK || sub == CHASE_SUB_BREAK_OFF)) {
            // Healthy and on the attack: keep at it.
        } else if (sub == CHASE_SUB_ATTACK || sub == CHASE_SUB_WEAVE) {
            aip->submode = CHASE_SUB_EVADE;
            aip->submode_start = mission_time;
        } else if (sub == CHASE_SUB_EVADE_BRAKING) {
            // Already dodging.
        } else if (sub == CHASE_SUB_CLOSE_ATTACK) {
            // A close attack gets one second to have an effect before a hit turns it into evasion.
            if (mission_time - aip->submode_start > F1_0) {
                aip->submode = CHASE_SUB_EVADE;
                aip->submode_start = mission_time;
            }
        } else if (fighter_or_bomber(shipp)) {
            ai_retaliate(aip, attacker);
        }
    } else if (fighter_or_bomber(shipp)) {
        ai_retaliate(aip, attacker);
    }

    // Hit from behind: light the afterburner for half a second.
    vec3d to_attacker;
    vec3d_normalized_dir(&to_attacker, &attacker->pos, &hit_obj->pos);
    // A dot product of -0.5 corresponds to 120 degrees off the nose, so the attacker sits in the
    // rear cone. A burner that is already lit is left alone, which also leaves its switch-off time
    // unchanged.
    if (vec3d_dot(&hit_obj->orient.fvec, &to_attacker) <= -0.5f &&
        !(hit_obj->phys_info.flags & PF_AFTERBURNER_ON) && ai_may_use_afterburner(hit_obj, aip)) {
        afterburner_start(hit_obj);
        aip->afterburner_off_time = mission_time + F1_0 / 2;
    }
}

// Removes the references other ships hold to a ship that is leaving. Its own rearm link and bay
// doors are dealt with first, while its object number and AI record can still be read. Ships
// without an object number need nothing beyond that.
void ai_ship_gone(int shipnum)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return;
    }
    ship *gone = &Ships[shipnum];
    const int objnum = gone->objnum;
    object *gone_obj = (objnum >= 0 && objnum < MAX_OBJECTS) ? &obj_array[objnum] : nullptr;
    ai_info *gaip = (gone->ai_index >= 0 && gone->ai_index < MAX_AI_INFO) ? &Ai_info[gone->ai_index] : nullptr;
    if (gaip && (gaip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED)) && gone_obj) {
        // The support ship may have gone earlier; in that case null is passed on and the link is
        // still reported as ended.
        object *support = ref_alive(gaip->support_obj, gaip->support_sig) ? &obj_array[gaip->support_obj] : nullptr;
        ai_rearm_link_update(gone_obj, support, REARM_ENDED);
    }
    bay_doors_release(gone);
    if (objnum < 0) {
        return;
    }
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        const ship *sp = ship_of_object(o);
        ai_info *aip = ai_of_obj(o);
        if (!aip || sp == gone) {
            continue;
        }
        if (aip->target_obj == objnum) {
            // Dropped at once, whatever the retarget pacing says.
            aip->prev_target_obj = aip->target_obj;
            aip->target_obj = -1;
            aip->target_sig = -1;
            aip->target_subsys = nullptr;
            aip->target_subsys_obj = -1;
            if (aip->enemy_scan_time != -1) {
                aip->active_goal_index = GOAL_NO_ACTIVE;
            }
        }
        if (aip->goal_obj == objnum) {
            aip->goal_obj = -1;
            aip->goal_sig = -1;
        }
        if (aip->guard_obj == objnum) {
            aip->guard_obj = -1;
            aip->guard_sig = -1;
        }
        // The guard of a wing outlives the loss of one member, so its guard duty is started anew
        // for the wing. By now guard_obj no longer names the departed ship. Members of the same
        // wing are left out.
        if (gone->wingnum >= 0 && aip->guard_wing == gone->wingnum && sp->wingnum != gone->wingnum) {
            ai_start_guard_wing(o, gone->wingnum);
        }
        if (aip->last_attacker_obj == objnum) {
            aip->last_attacker_obj = -1;
        }
    }
}

// ------------------------------------------------------------ friendly fire

void ai_player_friendly_fire(object *attacker_objp, object *hit_objp, object *weapon_objp)
{
    player *pl = Player;
    if (!pl || !attacker_objp || !hit_objp || !weapon_objp || game_is_multiplayer() ||
        (Mission_info.flags & MISSION_FLAG_NO_TRAITOR)) {
        return;
    }
    ship *hit = ship_of_object(hit_objp);
    const ship *shooter = ship_of_object(attacker_objp);
    if (!hit || !shooter || attacker_objp != player_obj || obj_team(attacker_objp) != obj_team(hit_objp) ||
        shooter->team != hit->team) {
        return;
    }
    if (weapon_objp->type != OBJ_WEAPON || weapon_objp->instance < 0 || weapon_objp->instance >= MAX_WEAPONS) {
        return;
    }
    const int wclass = Weapons[weapon_objp->instance].weapon_info_index;
    if (wclass < 0) {
        return;
    }

    // What earlier hits still count.
    if (pl->friendly_fire_hit_count != 0) {
        const float t = f2fl(mission_time - pl->friendly_fire_last_hit);
        // An interval that is negative or implausibly long leaves the account as it stands.
        if (t >= 0.0f && t < 10000.0f) {
            if (t > 60.0f) {
                pl->friendly_fire_hit_count = 0;
                pl->friendly_fire_total = 0.0f;
            } else if (t > 2.0f) {
                // After 9.5 seconds the count drops by 4 (9 / 2 in whole numbers) and the total by
                // 9.5. After more than a minute both are forgiven.
                pl->friendly_fire_hit_count -= (int)t / 2;
                pl->friendly_fire_total -= t;
                if (pl->friendly_fire_hit_count < 0) {
                    pl->friendly_fire_hit_count = 0;
                }
                if (pl->friendly_fire_total < 0.0f) {
                    pl->friendly_fire_total = 0.0f;
                }
            }
        }
    }

    float damage = Weapon_classes[wclass].damage;
    // Large hulls make a hit count for less: a hull of 50000 divides the damage by 50, and from
    // 100000 on the divisor stays at 100.
    if (hit->ship_max_hull_strength > 1000.0f) {
        float k = hit->ship_max_hull_strength / 1000.0f;
        damage /= k < 100.0f ? k : 100.0f;
    }
    const int type = Ship_classes[hit->ship_class].ship_type;
    if (type >= 0 && type < (int)Ship_types.size()) {
        damage *= Ship_types[type].ff_multiplier;
    }
    // A hit on a ship the player has not targeted looks like an accident and counts for a fifth.
    if (!Player_ai || Player_ai->target_obj != OBJ_INDEX(hit_objp)) {
        damage /= 5.0f;
    }

    pl->friendly_fire_last_hit = mission_time;
    pl->friendly_fire_hit_count++;
    // The total grows by the rise in friendly_fire_recent, which is capped at 20. With 15 already
    // there, a hit worth 12 adds 5 rather than 12.
    float recent = pl->friendly_fire_recent + damage;
    if (recent > 20.0f) {
        recent = 20.0f;
    }
    pl->friendly_fire_total += recent - pl->friendly_fire_recent;
    pl->friendly_fire_recent = recent;

    const float since_warning = f2fl(mission_time - pl->friendly_fire_warning_time);
    const bool hit_is_player = (hit_objp->flags & OBJ_FLAG_PLAYER_SHIP) != 0;
    // The comparison covers the first ten letters and ignores case, so any ship whose name begins
    // this way is treated as an instructor and has the fixed limit of 50 instead of the one by
    // skill.
    if (strncasecmp(hit->ship_name, "instructor", 10) == 0) {
        if (pl->friendly_fire_total > 50.0f) {
            message_send_builtin(MESSAGE_INSTRUCTOR_ATTACK, nullptr, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0,
                                 -1, -1);
            pl->friendly_fire_warning_time = mission_time;
            if (Player_ship) {
                ship_set_subsys_type_strength(Player_ship, SUBSYSTEM_WEAPONS, 0.0f);
            }
            training_fail();
            mission_do_departure(hit_objp);
            gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_START_FORCED);
        } else if (since_warning > 4.0f) {
            message_send_builtin(MESSAGE_INSTRUCTOR_HIT, nullptr, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, -1,
                                 -1);
            pl->friendly_fire_warning_time = mission_time;
        }
        return;
    }

    // The limit falls as skill rises: 150 at level 0, 100 at level 3.
    const float limit = ((float)(6 - game_skill_level) / 3.0f + 1.0f) * 50.0f;
    if (pl->friendly_fire_total <= limit) {
        // The weighted damage acts as the chance of a warning, so heavier hits bring one more
        // readily. At least four seconds have to lie between warnings.
        if (rand_float01() < damage && since_warning > 4.0f && pl->friendly_fire_total > 50.0f) {
            if (!hit_is_player) {
                message_send_builtin(MESSAGE_OOPS, nullptr, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0, -1, -1);
            }
            pl->friendly_fire_warning_time = mission_time;
        }
        return;
    }

    if (!hit_is_player) {
        // A fighter or bomber may speak the message itself unless its built-in messages are
        // switched off; otherwise no sender is given.
        const bool own_voice = fighter_or_bomber(hit) && !(hit->flags2 & SHIP2_NO_BUILTIN_MESSAGES);
        message_send_builtin(MESSAGE_TRAITOR, own_voice ? hit : nullptr, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0,
                             -1, -1);
    }
    mission_goals_fail_all();
    ai_abort_rearm(player_obj);
    if (Player_ship) {
        // With the new team the player's ship no longer passes the team test at the top when it
        // hits former friends, so this ending does not repeat for them.
        Player_ship->team = Iff_traitor;
    }
}

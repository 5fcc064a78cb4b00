// The AI frame of one ship: its fixed sequence of upkeep steps, the mode
// dispatcher, and the modes and reactions that have no module of their own
// (still, safety, warp-out, shockwave escapes, detours, rearm waits,
// self-destruction of disabled ships, departures, subsystem turning).

#include "ai/ai.h"
#include "ai/aibigship.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "ai/ainav.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "iff_defs/iff_defs.h"
#include "hud/hudlock.h"
#include "io/timer.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "model/modelanim.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/afterburner.h"
#include "ship/shipfx.h"
#include "ship/shipmsg.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstring>
#include <strings.h>

// Flies one ship per call of ai_process, which empties the shared control block, lets ai_frame
// fill it and then hands it to the physics. ai_frame works through its steps in a fixed order, and
// an early step that takes the ship over, such as a shockwave escape or a detour, returns before
// ai_mode_dispatch is reached. What has to last between frames sits in the ship's ai_info: mode
// and submode choose the behaviour, and flags and timestamps carry waits and warnings. The statics
// below guard setup done once per level, so ai_frame_level_init has to clear them before the first
// ship of a level is processed.
int ai_frame_count = 0;

namespace {

// Object number of the last ship that got a frame. Ships are expected in rising order, so a number
// that is not higher marks a new pass over the ships.
int Ai_last_objnum = -1;
bool Ai_class_speeds_ready = false;
// Cleared by ai_path_points_reset as well as by the level init; while it is false, the next ship
// processed creates the waypoint objects.
bool Ai_waypoint_objects_ready = false;

// Either flag makes the ship a follower, for the dispatcher test in ai_frame and for the physics
// step in ai_process.
const uint AI_FORMATION_FLAGS = AI_FLAG_WING_FORMATION | AI_FLAG_OBJECT_FORMATION;

// Gives null for anything that is not a ship or whose AI index is out of range, so callers test
// the result before using it.
ai_info *ai_of(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

// An object number can be taken over by another object, so a stored reference counts only while
// the signature saved with it still matches.
bool ref_valid(int objnum, int sig)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE &&
           obj_array[objnum].signature == sig;
}

uint class_flags(const ship *shipp)
{
    return ship_get_class_flags(shipp);
}

// An unknown class gives 0, so callers get a number in any case and need no test of their own.
float class_turn_time(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0.0f;
    }
    return Ship_classes[shipp->ship_class].mean_rotation_time;
}

// The top speed of the class, not the ship's present limit. The throttle sums below divide by
// current_max_speed to turn a share of this speed into a throttle.
float class_max_speed(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0.0f;
    }
    return Ship_classes[shipp->ship_class].max_speed;
}

bool type_auto_attacks(const ship *shipp)
{
    const int type = ship_class_get_type(shipp->ship_class);
    // The test for a negative type has to come before the cast to size_t, which would turn -1 into
    // a huge index.
    return type >= 0 && type < (int)Ship_types.size() && (Ship_types[(size_t)type].ai_flags & STI_AI_AUTO_ATTACKS);
}

bool is_ignored(const ai_info *aip, int objnum)
{
    // An unset target or goal is negative and must not match a negative number held in an ignore
    // slot.
    if (objnum < 0) {
        return false;
    }
    if (aip->ignore_obj == objnum) {
        return true;
    }
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        if (aip->ignore_list_obj[i] == objnum) {
            return true;
        }
    }
    return false;
}

void refresh_ignore(int *obj, int *sig)
{
    // The range test comes first so that a number past the end is never used as an index. The
    // signature is left alone; only the object number says whether the slot is in use.
    if (*obj >= 0 && (*obj >= MAX_OBJECTS || obj_array[*obj].signature != *sig)) {
        *obj = AI_IGNORE_EMPTY;
    }
}

void ai_prepare_class_speeds()
{
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        // Reverse speed is stored as a positive size and negated here, so a rear velocity of 10
        // gives a lowest speed of -10.
        Ship_classes[i].ai_min_speed = -Ship_classes[i].max_rear_velocity;
        Ship_classes[i].ai_max_speed = Ship_classes[i].max_velocity.z;
    }
}

void ai_create_waypoint_objects()
{
    for (int list = 0; list < Num_waypoint_lists && list < MAX_WAYPOINT_LISTS; list++) {
        const waypoint_list *wl = &Waypoint_lists[list];
        for (int p = 0; p < wl->count && p < MAX_WAYPOINTS_PER_LIST; p++) {
            // List and point are packed into one number, with the point in the low sixteen bits:
            // point 5 of list 2 becomes 2 * 65536 + 5 = 131077. A list must therefore stay below
            // 65536 points.
            obj_create(OBJ_WAYPOINT, -1, list * 65536 + p, nullptr, &wl->waypoints[p], 0.0f, 0);
        }
    }
}

// The live subsystem of the type nearest to the point; null none.
ship_subsys *nearest_live_subsys(object *owner, int type, const vec3d *from)
{
    ship *shipp = ship_of_object(owner);
    if (!shipp) {
        return nullptr;
    }
    ship_subsys *best = nullptr;
    float best_dist = 0.0f;
    // The list is a ring whose head lies inside the ship itself, so the walk ends on coming back
    // to the head.
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        if (!ss->system_info || ss->system_info->type != type || ss->current_hits <= 0.0f) {
            continue;
        }
        vec3d pos;
        ship_subsys_world_position(&pos, owner, ss);
        // Squared distances keep the same order as real ones, so no root is needed to find the
        // nearest.
        const float d = vec3d_dist_squared(&pos, from);
        if (!best || d < best_dist) {
            best = ss;
            best_dist = d;
        }
    }
    return best;
}

// Turn toward the point and set the throttle from the alignment, as the
// detour legs and the shockwave escape do.
float steer_toward(object *objp, ai_info *aip, const vec3d *point, float frametime)
{
    ai_mode_turn_towards_point(point, objp, frametime);
    vec3d dir;
    vec3d_normalized_dir(&dir, point, &objp->pos);
    (void)aip;
    // The cosine of the angle to the point: 1 dead ahead, 0 abeam, -1 dead astern. This function
    // only turns the ship; each caller makes its own throttle from the result.
    return vec3d_dot(&objp->orient.fvec, &dir);
}

// Anything of another team the turret could shoot at.
bool world_holds_foe_of(int team)
{
    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        if (o->type != OBJ_SHIP && o->type != OBJ_WEAPON && o->type != OBJ_ASTEROID) {
            continue;
        }
        const int t = obj_team(o);
        // Objects with a negative team are passed over, and the first foe ends the search.
        // Distance plays no part.
        if (t >= 0 && t != team) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ------------------------------------------------------------------ level

void ai_path_points_reset()
{
    // The points are not wiped; the pool is emptied by moving its top back to zero.
    Ai_path_points_top = 0;
    Ai_waypoint_objects_ready = false;
}

void ai_frame_level_init()
{
    // Only the guard is cleared here. The objects themselves are made by the first ship that
    // passes the entry tests of ai_process.
    Ai_waypoint_objects_ready = false;
    // The class speeds are worked out again from the classes as they stand
    // at this level (a table read since would have left them unset), and the
    // frame counter that staggers the wings' checks starts again, so a
    // mission flies the same whatever was flown before it.
    Ai_class_speeds_ready = false;
    ai_frame_count = 0;
    // With -1 here no object number can be lower or equal, so the first pass over the ships leaves
    // the frame count at 0.
    Ai_last_objnum = -1;
}

// ------------------------------------------------------------------ process

void ai_process(object *obj, int ai_index, float frametime)
{
    if (!obj || ai_index < 0 || ai_index >= MAX_AI_INFO) {
        return;
    }
    if (obj->flags & OBJ_FLAG_SHOULD_BE_DEAD) {
        return;
    }
    ship *shipp = ship_of_object(obj);
    if (!shipp) {
        return;
    }
    // A dying small ship gets no more AI, while a dying big ship goes on with its frame, turrets
    // included.
    if ((shipp->flags & SHIP_DYING) && !(class_flags(shipp) & SCF_BIG_SHIP)) {
        return;
    }
    if (!Ai_class_speeds_ready) {
        ai_prepare_class_speeds();
        Ai_class_speeds_ready = true;
    }
    if (!Ai_waypoint_objects_ready) {
        ai_create_waypoint_objects();
        Ai_waypoint_objects_ready = true;
    }
    const int objnum = OBJ_INDEX(obj);
    // With ships 3, 7 and 12 in play, 12 is the last number when 3 comes round again, and 3 <= 12
    // counts one new frame. Within the pass 7 and 12 are higher than their forerunners and count
    // nothing.
    if (objnum <= Ai_last_objnum) {
        ai_frame_count++;
    }

    // The block is shared by all ships, so without this the controls of the ship before would leak
    // into this one.
    memset(&Ai_controls, 0, sizeof(Ai_controls));
    ai_frame(objnum, frametime);
    // Turning is done inside the frame by the turn functions, so the rotation inputs are dropped
    // here and the physics does not turn the ship a second time. The other controls stay.
    Ai_controls.pitch = 0.0f;
    Ai_controls.heading = 0.0f;
    Ai_controls.bank = 0.0f;

    // Taken over after the frame, so a limit that the frame changed already holds for this physics
    // step.
    obj->phys_info.max_vel.z = shipp->current_max_speed;

    const ai_info *aip = &Ai_info[ai_index];
    // In these late stages the physics does not read the controls. For warp-out, ai_warp_out_step
    // writes the velocity itself while accelerating, and the controls would work against it. The
    // tests use the mode as the frame left it, and they rely on the later submodes having higher
    // numbers than WARP_OUT_SUB_CLEAR_PATH.
    const bool late_dock = aip->mode == AI_MODE_DOCK && aip->submode > 22 && aip->submode != 33;
    const bool late_warp = aip->mode == AI_MODE_WARP_OUT && aip->submode > WARP_OUT_SUB_CLEAR_PATH;
    if (!late_dock && !late_warp) {
        // A follower keeps the rotation it had before the controls were read: both rotation
        // vectors are saved and put back, so the reading affects only its linear motion. A ship
        // whose goal is itself does not count as a follower.
        const bool follower = (aip->flags & AI_FORMATION_FLAGS) && aip->goal_obj != objnum;
        const vec3d rotvel = obj->phys_info.rotvel;
        const vec3d desired_rotvel = obj->phys_info.desired_rotvel;
        physics_read_flying_controls(&obj->orient, &obj->phys_info, &Ai_controls, frametime, nullptr);
        if (follower) {
            obj->phys_info.rotvel = rotvel;
            obj->phys_info.desired_rotvel = desired_rotvel;
        }
    }
    // Set only for ships that got a frame; one turned away by the tests at the top leaves the
    // earlier number standing.
    Ai_last_objnum = objnum;
}

// ------------------------------------------------------------------ frame

void ai_frame(int objnum, float frametime)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[objnum];
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of(objp);
    if (!shipp || !aip) {
        return;
    }

    // 1. Warp-out runs alone unless the drive refuses.
    if (aip->mode == AI_MODE_WARP_OUT || (aip->flags & AI_FLAG_WARP_BLOCKED)) {
        // The blocked flag brings a ship here even if its mode has changed, because this step is
        // where the drive is tested again and the flag cleared. The flag is read afresh
        // afterwards, so a ship refused in this very frame still gets its normal steps.
        ai_warp_out_step(objp, frametime);
        if (!(aip->flags & AI_FLAG_WARP_BLOCKED)) {
            return;
        }
    }
    // 2, 3.
    ai_maybe_self_destruct(objp, aip, frametime);
    // Goals come before the steps that read the mode, so a mode set here already counts in this
    // frame.
    ai_goals_process(objnum, aip);

    // 4. Shockwaves.
    if (!(aip->flags & (AI_FLAG_SHOCKWAVE_SHIP | AI_FLAG_SHOCKWAVE_WEAPON))) {
        // With no warning left, the pilot forgets the danger and has to notice the next shockwave
        // by chance again.
        aip->flags &= ~AI_FLAG_SHOCKWAVE_NOTICED;
    } else if (ai_avoid_shockwave(objp, aip, frametime)) {
        // The escape replaces a running detour and a rearm wait, so neither is taken up again once
        // the danger is over.
        aip->flags &= ~(AI_FLAG_DETOUR_LEG_1 | AI_FLAG_DETOUR_LEG_2);
        if (aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED)) {
            ai_abort_rearm(objp);
        }
        return;
    }
    // 5, 6.
    ai_rearm_frame(objp, aip, frametime);
    // The flags are read after ai_rearm_frame, which may have changed them. If no usable support
    // ship is found, the wait returns false and the frame goes on.
    if ((aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED)) && ai_await_rearm(objp, aip, frametime)) {
        return;
    }
    // 7, 8.
    if (aip->mode == AI_MODE_PLAY_DEAD) {
        // A ship playing dead has by now been through self-destruction, goals, shockwave escape
        // and rearming. Targeting, departure, turrets and the dispatcher are what it misses.
        return;
    }
    // A detour uses up the frame, so the ship neither picks targets nor works its turrets while it
    // lasts.
    if (ai_fly_detour(objp, aip, frametime)) {
        return;
    }

    // 9. Ignores.
    if ((aip->flags & AI_FLAG_IGNORE_EXPIRES) && timestamp_is_set(aip->ignore_end_stamp) &&
        timestamp_passed(aip->ignore_end_stamp)) {
        // Only the single ignore runs out by time. The entries of the list stay until their object
        // is gone.
        aip->ignore_obj = AI_IGNORE_EMPTY;
    }
    // The slots are refreshed before they are tested below, or a new object with a reused number
    // would be ignored in place of the old one.
    refresh_ignore(&aip->ignore_obj, &aip->ignore_sig);
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        refresh_ignore(&aip->ignore_list_obj[i], &aip->ignore_list_sig[i]);
    }
    if (is_ignored(aip, aip->goal_obj)) {
        aip->goal_obj = -1;
        // A strafing ship loses its target together with its goal, even if the target itself is
        // not on the ignore list.
        if (aip->mode == AI_MODE_STRAFE) {
            aip->target_obj = -1;
        }
    }
    if (is_ignored(aip, aip->target_obj)) {
        aip->target_obj = -1;
    }

    // 10 .. 13.
    ai_set_target(aip, aip->target_obj);
    ai_manage_shields(objp, aip);
    // The request is tried for any ship that gets this far; only the message is limited to the
    // player's wing.
    if (ai_maybe_request_rearm(objp) && (shipp->flags & SHIP_FROM_PLAYER_WING)) {
        ship_msg_needs_support(shipp);
    }
    ai_maybe_depart(objp);

    // 14. Enemy upkeep.
    object *enemy = nullptr;
    const int skill = ai_skill_index();
    const ai_profile *profile = Mission_info.ai_profile;
    const int max_attackers = profile ? profile->max_player_attackers[skill] : 99;
    const int t = aip->target_obj;
    if (t >= 0 && t < MAX_OBJECTS && obj_array[t].type != OBJ_NONE) {
        object *target = &obj_array[t];
        const ship *tship = ship_of_object(target);
        // Asteroids and weapons count as enemies whatever their team. A ship counts only if it is
        // not dying and belongs to another team.
        if (target->type == OBJ_ASTEROID || target->type == OBJ_WEAPON ||
            (tship && !(tship->flags & SHIP_DYING) && tship->team != shipp->team)) {
            enemy = target;
        }
    }
    if (!enemy) {
        // GOAL_ACTIVE_RESERVED marks a temporary mode. Outside such a mode, or while evading a
        // weapon, a new enemy may be looked for at once. Any other temporary mode is ended
        // instead, and both fields reset below let the search start next frame.
        if (aip->mode == AI_MODE_EVADE_WEAPON || aip->active_goal_index != GOAL_ACTIVE_RESERVED) {
            // A value of -1 means that no timed scan is pending. If one is, the search is left to
            // step 19.
            if (aip->enemy_scan_time == -1 && type_auto_attacks(shipp)) {
                const int found = ai_find_nearest_enemy(objnum, 2500.0f, max_attackers);
                if (found >= 0) {
                    if (found != aip->target_obj) {
                        // Lock time was gathered on the old target and does not carry over to a
                        // new one.
                        aip->aspect_lock_age = 0.0f;
                    }
                    // The object found becomes this frame's enemy only if ai_set_target really
                    // settled on it.
                    if (ai_set_target(aip, found) == found) {
                        enemy = &obj_array[found];
                    }
                }
            }
        } else {
            aip->enemy_scan_time = -1;
            aip->active_goal_index = GOAL_NO_ACTIVE;
        }
    }

    // 15. Stealth.
    aip->flags &= ~AI_FLAG_STEALTH_HUNT;
    const ship *eship = ship_of_object(enemy);
    if (eship && (eship->flags2 & SHIP2_STEALTH)) {
        const int seen = ai_stealth_target_visibility(objp, enemy);
        // Answers other than 2 start the hunt, and any answer but 0 refreshes the last known
        // position. An answer of 1 therefore does both, while 0 refreshes only when the enemy is
        // closer than 100 units.
        if (seen != 2) {
            aip->flags |= AI_FLAG_STEALTH_HUNT;
        }
        if (seen || vec3d_dist(&objp->pos, &enemy->pos) < 100.0f) {
            aip->stealth_seen_stamp = timestamp_now();
            aip->stealth_known_stamp = timestamp_now();
            aip->stealth_known_pos = enemy->pos;
            aip->stealth_known_vel = enemy->phys_info.vel;
        }
    }
    // 16 .. 18.
    if (!type_auto_attacks(shipp)) {
        // Only the stored target is dropped. The enemy pointer worked out above still serves for
        // the rest of this frame.
        aip->target_obj = -1;
    }
    // There is no direction to an enemy at exactly the same position, so the steering and aiming
    // code must not be given one.
    if (enemy && enemy->pos.x == objp->pos.x && enemy->pos.y == objp->pos.y &&
        enemy->pos.z == objp->pos.z) {
        enemy = nullptr;
    }
    if (aip->mode == AI_MODE_CHASE && !enemy) {
        // The mode stays at chase for this frame; the dispatcher has its own branches for a chase
        // without an enemy.
        aip->active_goal_index = GOAL_NO_ACTIVE;
    }
    // 19. A timed enemy scan.
    if (aip->enemy_scan_time > 0 && (int32_t)mission_time > (int32_t)aip->enemy_scan_time) {
        aip->active_goal_index = GOAL_NO_ACTIVE;
        aip->enemy_scan_time = -1;
        // Only the stored target changes here, so what is found becomes the enemy in the next
        // frame. With nothing in range the target is passed on as the negative result.
        ai_set_target(aip, ai_find_nearest_enemy(objnum, 2000.0f, max_attackers));
    }

    // 20. A destroyed targeted subsystem.
    if (enemy && aip->target_subsys && aip->target_subsys->current_hits <= 0.0f) {
        ship_subsys *dead = aip->target_subsys;
        // The first goal decides what follows the loss: a disable order moves on to the nearest
        // live engine, a disarm order to the nearest live turret, and any other goal just gives
        // the subsystem up.
        const int first_mode = aip->goals[0].mode;
        int wanted = -1;
        if (first_mode == GOAL_DISABLE_SHIP) {
            wanted = SUBSYSTEM_ENGINE;
        } else if (first_mode == GOAL_DISARM_SHIP) {
            wanted = SUBSYSTEM_TURRET;
        }
        if (wanted >= 0) {
            ship_subsys *next = nearest_live_subsys(enemy, wanted, &objp->pos);
            if (next) {
                aip->prev_target_subsys = dead;
                aip->target_subsys = next;
                aip->target_subsys_obj = aip->target_obj;
                // AI ships change to a puncture weapon for engines. The player's own banks are
                // left as chosen.
                if (wanted == SUBSYSTEM_ENGINE && aip != Player_ai) {
                    ai_select_primary_weapon(objp, enemy, WCF_PUNCTURE);
                    ship_animate_primary_banks(shipp);
                } else if (aip == Player_ai) {
                    // The player's lock was on the dead subsystem: it starts
                    // over, at half the lock time, on the new one.
                    hud_lock_reset(0.5f);
                }
            } else {
                // No engine or turret of the wanted kind is left, so the order has nothing more to
                // shoot at and the whole ship is dropped as target.
                aip->target_obj = -1;
                aip->target_sig = -1;
                aip->prev_target_subsys = dead;
                aip->target_subsys = nullptr;
                aip->target_subsys_obj = -1;
            }
        } else {
            // Without such an order the ship stays the target. Only the subsystem and the attack
            // path that led to it are given up.
            aip->prev_target_subsys = dead;
            aip->target_subsys = nullptr;
            aip->target_subsys_obj = -1;
            ai_clear_attack_path(aip);
        }
    }

    // 21, 22.
    ai_maybe_launch_countermeasure(objp, aip);
    ai_react_to_incoming_missile(objp, aip);
    aip->target_age += frametime;

    // 23, 24.
    if (!(aip->flags & AI_FORMATION_FLAGS) || ai_formation_fly(objp, frametime)) {
        // A true result from ai_formation_fly lets the mode run in the same frame; false means
        // that formation flying has used it.
        ai_mode_dispatch(objp, aip, enemy, frametime);
    }
    // Runs after the flying, and for followers too, so turrets work whatever the ship itself is
    // doing.
    ai_process_subsystems(objnum, frametime);

    // 25. Temporary modes end.
    if (aip->active_goal_index == GOAL_ACTIVE_RESERVED) {
        if (aip->mode == AI_MODE_EVADE_WEAPON) {
            // The type is checked because the number may by now belong to something that is not a
            // weapon.
            const bool homing = aip->homing_threat_obj >= 0 && aip->homing_threat_obj < MAX_OBJECTS &&
                                obj_array[aip->homing_threat_obj].type == OBJ_WEAPON;
            if ((timestamp_is_set(aip->mode_end_stamp) && timestamp_passed(aip->mode_end_stamp)) ||
                (!homing && aip->threat_weapon_obj == -1)) {
                // Evasion ends when its time is up, or when neither a homing missile nor another
                // threat weapon is left. The saved mode and submode are then put back with a new
                // start time.
                aip->mode = aip->resume_mode;
                aip->submode = aip->resume_submode;
                aip->submode_start = mission_time;
                aip->active_goal_index = GOAL_NO_ACTIVE;
                aip->mode_end_stamp = -1;
            }
        } else if (aip->resume_mode == AI_MODE_GUARD && ref_valid(aip->guard_obj, aip->guard_sig)) {
            const object *guarded = &obj_array[aip->guard_obj];
            // For a guarded ship of radius 50 this is (50 + 250) * 6 = 1800 units. The guard turns
            // back only when both it and the enemy are farther away than that, so an enemy still
            // near the guarded ship keeps it fighting.
            const float leash = (guarded->radius + 250.0f) * 6.0f;
            if (vec3d_dist(&objp->pos, &guarded->pos) > leash && ship_of_object(enemy) &&
                vec3d_dist(&enemy->pos, &guarded->pos) > leash) {
                aip->mode = AI_MODE_GUARD;
                aip->submode = 101;
                aip->submode_start = mission_time;
                aip->active_goal_index = GOAL_NO_ACTIVE;
            }
        }
    }

    // 26.
    if ((objp->phys_info.flags & PF_AFTERBURNER_ON) && (int32_t)aip->afterburner_off_time < (int32_t)mission_time) {
        // The casts to signed numbers keep the time comparison signed. Frames that return early do
        // not get here, so a ship fleeing a shockwave keeps its burner on past the set time as far
        // as this step goes.
        afterburner_stop(objp, 0);
    }
}

// ------------------------------------------------------------------ modes

void ai_mode_dispatch(object *objp, ai_info *aip, object *enemy, float frametime)
{
    ship *shipp = ship_of_object(objp);
    if (!aip || !shipp) {
        return;
    }
    switch (aip->mode) {
    case AI_MODE_CHASE:
        if (enemy) {
            ai_chase(objp, enemy, frametime);
        } else if (aip->submode == CHASE_SUB_EVADE_WEAPON) {
            // An evasion begun within the chase is finished even without an enemy. Once the threat
            // is gone, the attack submode starts again with a fresh shot time.
            ai_evade_weapon(objp, frametime);
            if (aip->threat_weapon_obj == -1) {
                aip->submode = CHASE_SUB_ATTACK;
                aip->submode_start = mission_time;
                aip->last_shot_time = mission_time;
            }
        } else if (ai_is_instructor(objp)) {
            // The instructor waits for the trainee.
        } else if (class_flags(shipp) & SCF_BIG_SHIP) {
            // Big ships leave the chase altogether, while smaller ones go on in
            // ai_chase_without_enemy.
            aip->mode = AI_MODE_NONE;
        } else {
            ai_chase_without_enemy(objp, frametime);
        }
        break;
    case AI_MODE_EVADE:
        if (enemy) {
            ai_evade(objp, enemy, frametime);
        } else {
            // The point is set 100 units to the right of the present position in each frame, so
            // the ship never reaches it and keeps circling at half throttle.
            vec3d right = objp->pos;
            vec3d_add_scaled(&right, &objp->orient.rvec, 100.0f);
            ai_turn_towards_point(&right, objp, frametime, class_turn_time(shipp), nullptr, nullptr, 0.0f, 0, nullptr,
                                  0);
            ai_set_throttle(aip, 0.5f);
        }
        break;
    case AI_MODE_STAY_NEAR:
        ai_stay_near(objp, frametime);
        break;
    case AI_MODE_STILL:
        // This mode only turns the ship to face its station point; no throttle is set here.
        ai_turn_towards_point(&aip->station_point, objp, frametime, class_turn_time(shipp), nullptr, nullptr, 0.0f, 0,
                              nullptr, 0);
        break;
    case AI_MODE_GUARD:
        ai_guard(objp, frametime);
        break;
    case AI_MODE_WAYPOINTS:
        ai_waypoints(objp, frametime);
        break;
    case AI_MODE_DOCK:
        ai_dock_mode(objp, frametime);
        break;
    case AI_MODE_PATH: {
        // Stays -1 unless the goal is a ship whose model has a dock with paths; then the first
        // path of the first dock is taken.
        int path = -1;
        if (aip->goal_obj >= 0 && aip->goal_obj < MAX_OBJECTS) {
            const ship *gship = ship_of_object(&obj_array[aip->goal_obj]);
            const loaded_model *pm = gship ? model_get_polymodel(gship->model_num) : nullptr;
            if (pm && pm->dock_count > 0 && pm->docks && pm->docks[0].path_count > 0 && pm->docks[0].paths) {
                path = pm->docks[0].paths[0];
            }
        }
        ai_find_path(objp, aip->goal_obj, path, 0);
        ai_path_follow(objp, frametime);
        break;
    }
    case AI_MODE_BIG_SHIP:
        ai_big_ship_mode(objp, frametime);
        break;
    case AI_MODE_SAFETY:
        ai_safety(objp, aip, frametime);
        break;
    case AI_MODE_EVADE_WEAPON:
        ai_evade_weapon(objp, frametime);
        break;
    case AI_MODE_STRAFE:
        if (enemy) {
            ai_strafe(objp, enemy, frametime);
        } else {
            aip->mode = AI_MODE_NONE;
        }
        break;
    case AI_MODE_BAY_EMERGE:
        ai_bay_emerge(objp, frametime);
        break;
    case AI_MODE_BAY_DEPART:
        ai_bay_depart(objp, frametime);
        break;
    case AI_MODE_FLY_TO_SHIP:
        ai_fly_to_ship(objp, frametime);
        break;
    default:
        // Get behind, avoid, none, big ship, be rearmed, play dead, sentry
        // gun, warp out, and anything above the last mode: nothing.
        break;
    }
    // Comes after the mode has run, and also for modes that do nothing. Followers held by their
    // formation skip it, since the dispatcher is not called for them.
    if (!(class_flags(shipp) & (SCF_CARGO | SCF_NAVBUOY | SCF_SENTRYGUN))) {
        ai_check_threat_weapon(aip);
    }
}

// Goes from picking a spot to flying there to circling it, at most one stage per frame. Nothing in
// here leaves the last stage, so another part of the AI has to change the mode.
void ai_safety(object *objp, ai_info *aip, float frametime)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip) {
        return;
    }
    switch (aip->submode) {
    case SAFETY_SUB_PICK_SPOT:
        ai_pick_safety_spot(objp);
        aip->submode = SAFETY_SUB_GO_TO_SPOT;
        aip->submode_start = mission_time;
        break;
    case SAFETY_SUB_GO_TO_SPOT:
        ai_mode_turn_towards_point(&aip->station_point, objp, frametime);
        // ai_approach_speed both sets the throttle and returns the distance, so the test has to
        // call it in each frame of the approach.
        if (ai_approach_speed(objp) < 25.0f) {
            aip->submode = SAFETY_SUB_HOLD_SPOT;
            aip->submode_start = mission_time;
        }
        break;
    case SAFETY_SUB_HOLD_SPOT: {
        const float d = ai_circle_point(objp, &aip->station_point, 250.0f, frametime);
        const float cur = shipp->current_max_speed;
        // Alignment from -1 to 1 becomes a share from 0 to 1 of a quarter of the class speed, then
        // a throttle. With d = 1, a class speed of 80 and a present limit of 40 this is 1 * 80 *
        // 0.25 / 40 = 0.5. A limit of zero gives zero, not a division.
        const float throttle = cur > 0.0f ? (d + 1.0f) * 0.5f * class_max_speed(shipp) * 0.25f / cur : 0.0f;
        ai_set_throttle(aip, throttle);
        break;
    }
    default:
        break;
    }
}

// Spans a box around the centres of the ships that match the mask, are of a fighting class and lie
// in range. The box is written only when true is returned, so callers must test the result first.
bool ai_enemy_box_near(object *objp, float range, int team_mask, vec3d *box_min, vec3d *box_max)
{
    bool found = false;
    const uint attacker_classes = SCF_FIGHTER | SCF_BOMBER | SCF_CRUISER | SCF_CAPITAL | SCF_SUPERCAP | SCF_DRYDOCK |
                                  SCF_CORVETTE | SCF_GAS_MINER | SCF_AWACS;
    for (ship_obj *so : ship_objs()) {
        const object *o = ship_obj_object(so);
        const ship *s = ship_of_object(o);
        if (!s || o == objp || !iff_matches_mask(s->team, team_mask) || !(class_flags(s) & attacker_classes)) {
            continue;
        }
        if (vec3d_dist(&o->pos, &objp->pos) > range) {
            continue;
        }
        // The first ship found sets both corners, so no made-up starting values can stretch the
        // box.
        if (!found) {
            *box_min = o->pos;
            *box_max = o->pos;
            found = true;
            continue;
        }
        // Walks x, y and z as an array of three floats, which relies on their lying next to each
        // other in vec3d.
        const float *p = &o->pos.x;
        float *lo = &box_min->x;
        float *hi = &box_max->x;
        for (int i = 0; i < 3; i++) {
            lo[i] = p[i] < lo[i] ? p[i] : lo[i];
            hi[i] = p[i] > hi[i] ? p[i] : hi[i];
        }
    }
    return found;
}

void ai_pick_safety_spot(object *objp)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of(objp);
    if (!shipp || !aip) {
        return;
    }
    vec3d lo, hi;
    // With no enemy within 1000 units, a point 100 units straight ahead will do.
    if (!ai_enemy_box_near(objp, 1000.0f, iff_get_attacker_mask(shipp->team), &lo, &hi)) {
        aip->station_point = objp->pos;
        vec3d_add_scaled(&aip->station_point, &objp->orient.fvec, 100.0f);
        return;
    }
    vec3d centre;
    vec3d_add(&centre, &lo, &hi);
    // Halving the sum of the corners gives the middle of the box: (0, 0, 0) and (400, 0, 200) give
    // (200, 0, 100).
    vec3d_scale(&centre, 0.5f);
    vec3d away;
    vec3d_normalized_dir(&away, &centre, &objp->pos);
    aip->station_point = centre;
    vec3d_add_scaled(&aip->station_point, &away, 2000.0f);
}

float ai_circle_point(object *objp, const vec3d *centre, float radius, float frametime)
{
    vec3d u;
    vec3d_normalized_dir(&u, centre, &objp->pos);
    vec3d c1, c2;
    vec3d_cross(&c1, &u, &objp->orient.fvec);
    // The double cross product gives the part of the ship's heading at right angles to the centre,
    // reversed. If the ship points straight at the centre it is zero, and the goal is just the
    // near point of the circle.
    vec3d_cross(&c2, &u, &c1);
    vec3d goal = *centre;
    vec3d_add_scaled(&goal, &u, -radius);
    // The sign follows the nose, so the ship circles the way it is already heading. With the
    // centre along x, the nose along z and a radius of 250, the goal lies at (-250, 0, 250) from
    // the centre.
    vec3d_add_scaled(&goal, &c2, vec3d_dot(&objp->orient.fvec, &c2) > 0.0f ? radius : -radius);
    ai_mode_turn_towards_point(&goal, objp, frametime);
    vec3d to_goal;
    vec3d_normalized_dir(&to_goal, &goal, &objp->pos);
    return vec3d_dot(&objp->orient.fvec, &to_goal);
}

float ai_approach_speed(object *objp)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of(objp);
    if (!shipp || !aip) {
        return 0.0f;
    }
    vec3d u;
    const float d = vec3d_normalized_dir(&u, &aip->station_point, &objp->pos);
    // Runs from 1.05 when the station is dead ahead to 0.05 when it is dead astern, so the ship
    // keeps a little way on even while turning round.
    const float f = (vec3d_dot(&u, &objp->orient.fvec) + 1.1f) * 0.5f;
    float speed = f * class_max_speed(shipp);
    if (d <= 200.0f) {
        // Slows the last 200 units. At 100 units, dead ahead and with a class speed of 80, this
        // gives 1.05 * 80 * (0.5 + 0.2) = 58.8. The added 0.2 keeps the speed above zero close to
        // the station.
        speed *= d / 200.0f + 0.2f;
    }
    const float cur = shipp->current_max_speed;
    ai_set_throttle(aip, cur > 0.0f ? speed / cur : 0.0f);
    return d;
}

// ------------------------------------------------------------------ warp-out

void ai_warp_out_step(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of(objp);
    // Once the departure flag is up, this sequence has nothing more to do.
    if (!shipp || !aip || (shipp->flags & SHIP_DEPART_WARP)) {
        return;
    }
    if (!ship_engines_allow_warp(shipp) || !ship_navigation_allows_warp(shipp)) {
        // A refused warp goes back to the start, so after repairs the whole sequence runs again
        // with new time limits.
        aip->submode = WARP_OUT_SUB_START;
        aip->flags |= AI_FLAG_WARP_BLOCKED;
        return;
    }
    aip->flags &= ~AI_FLAG_WARP_BLOCKED;
    const float warp_speed = ship_get_warpout_speed(objp);
    switch (aip->submode) {
    case WARP_OUT_SUB_START:
        aip->warp_out_stamp = timestamp(10000);
        aip->submode = WARP_OUT_SUB_CLEAR_PATH;
        aip->submode_start = mission_time;
        break;
    case WARP_OUT_SUB_CLEAR_PATH:
        // Looks ahead by twice the radius plus 100, which is 200 units for a radius of 50. A
        // blocked ship stops and pitches up until the way is free. After ten seconds it goes on,
        // blocked or not.
        if (!timestamp_passed(aip->warp_out_stamp) && collide_path_blocked(objp, 2.0f * objp->radius + 100.0f)) {
            vec3d up = objp->pos;
            vec3d_add_scaled(&up, &objp->orient.uvec, 100.0f);
            ai_turn_towards_point(&up, objp, frametime, class_turn_time(shipp), nullptr, nullptr, 0.0f, 0, nullptr, 0);
            ai_set_throttle(aip, 0.0f);
        } else {
            aip->submode = WARP_OUT_SUB_ACCELERATE;
            aip->submode_start = mission_time;
            if (warp_speed > shipp->current_max_speed) {
                // Faster than the ship can fly: its collisions are set up
                // anew for the run.
                obj_set_flags(objp, objp->flags & ~OBJ_FLAG_COLLIDES);
                obj_set_flags(objp, objp->flags | OBJ_FLAG_COLLIDES);
            }
            // The same stamp now limits the acceleration to four seconds, so a ship that cannot
            // reach warp speed still gets to the next stage.
            aip->warp_out_stamp = timestamp(4000);
        }
        break;
    case WARP_OUT_SUB_ACCELERATE: {
        // The velocity of huge ships is not written here; they wait for the stamp or for their own
        // speed to match.
        if (!(class_flags(shipp) & SCF_HUGE_SHIP)) {
            const float t = frametime;
            const float speed = vec3d_mag(&objp->phys_info.vel);
            vec3d vel;
            // Moves the speed towards warp speed by a share equal to the frame time. From 40 to a
            // goal of 100 with a frame of 0.05 it gives 5 + 38 = 43. The result points along the
            // nose, so sideways drift is lost.
            vec3d_copy_scale(&vel, &objp->orient.fvec, warp_speed * t + (1.0f - t) * speed);
            objp->phys_info.vel = vel;
            // The wanted velocity has to match the real one, or the physics would pull the ship
            // back to its old speed.
            objp->phys_info.desired_vel = vel;
        }
        const float speed = vec3d_mag(&objp->phys_info.vel);
        if (timestamp_passed(aip->warp_out_stamp) || fabsf(speed - warp_speed) < 2.0f) {
            aip->submode = WARP_OUT_SUB_ENGAGE;
            aip->submode_start = mission_time;
        }
        break;
    }
    case WARP_OUT_SUB_ENGAGE:
        // The submode moves on in the same step, so the effect is started once per warp.
        shipfx_start_warp_out(objp);
        aip->submode = WARP_OUT_SUB_WARPING;
        aip->submode_start = mission_time;
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ shockwaves

bool ai_shockwave_escape_point(object *objp, ai_info *aip, vec3d *point)
{
    // While the weapon warning stands it is handled alone; the branch for dying ships waits until
    // it is cleared.
    if (aip->flags & AI_FLAG_SHOCKWAVE_WEAPON) {
        // The nearest source is looked up once and then kept, so the escape does not swing between
        // two weapons. The -1 also serves in the loop as the sign that nothing has been found yet.
        if (aip->shockwave_source_obj == -1) {
            float best = 0.0f;
            for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
                if (o->type != OBJ_WEAPON || o->instance < 0 || o->instance >= MAX_WEAPONS) {
                    continue;
                }
                const int c = Weapons[o->instance].weapon_info_index;
                if (c < 0 || c >= MAX_WEAPON_TYPES || Weapon_classes[c].shockwave.speed <= 0.0f) {
                    continue;
                }
                const float d = vec3d_dist_squared(&o->pos, &objp->pos);
                if (aip->shockwave_source_obj == -1 || d < best) {
                    aip->shockwave_source_obj = OBJ_INDEX(o);
                    best = d;
                }
            }
            if (aip->shockwave_source_obj == -1) {
                aip->flags &= ~AI_FLAG_SHOCKWAVE_WEAPON;
                return false;
            }
        }
        const int src = aip->shockwave_source_obj;
        const object *wobj = (src >= 0 && src < MAX_OBJECTS) ? &obj_array[src] : nullptr;
        const weapon_instance *wp =
            (wobj && wobj->type == OBJ_WEAPON && wobj->instance >= 0 && wobj->instance < MAX_WEAPONS)
                ? &Weapons[wobj->instance]
                : nullptr;
        const int c = wp ? wp->weapon_info_index : -1;
        // The stored source is checked again in each call, since the weapon may be gone and its
        // slot reused. The warning ends with it.
        if (c < 0 || c >= MAX_WEAPON_TYPES || Weapon_classes[c].shockwave.speed <= 0.0f) {
            aip->flags &= ~AI_FLAG_SHOCKWAVE_WEAPON;
            aip->shockwave_source_obj = -1;
            return false;
        }
        const weapon_class_info *wc = &Weapon_classes[c];
        vec3d blast;
        // A homing weapon is expected to burst at its target, not where it is now. The head of the
        // object list stands for no target, and then the last homing position is used.
        if (wc->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) {
            if (wp->homing_object && wp->homing_object != &obj_used_list && wp->homing_object->type == OBJ_SHIP) {
                blast = wp->homing_object->pos;
            } else {
                blast = wp->homing_pos;
            }
        } else {
            blast = wobj->pos;
            vec3d_add_scaled(&blast, &wobj->orient.fvec, wp->lifeleft > 5.0f ? 1.0f : wp->lifeleft * 0.5f);
        }
        // Farther off than twice the outer radius there is nothing to flee, so a radius of 150
        // matters below 300 units. The warning and the source are kept, and the distance is tested
        // again next time.
        if (vec3d_dist(&objp->pos, &blast) >= 2.0f * wc->shockwave.outer_radius) {
            return false;
        }
        vec3d rel;
        vec3d_sub(&rel, &objp->pos, &blast);
        const float along = vec3d_dot(&rel, &wobj->orient.fvec);
        *point = wobj->pos;
        // The point lies far along the weapon's own line of flight. A ship 40 units behind the
        // blast (along = -40) flees backwards, one only 10 behind (along = -10) goes forwards. At
        // 50000 units it stays out of reach for the whole escape.
        vec3d_add_scaled(point, &wobj->orient.fvec, along <= -30.0f ? -50000.0f : 50000.0f);
        return true;
    }
    if (aip->flags & AI_FLAG_SHOCKWAVE_SHIP) {
        if (aip->shockwave_source_obj == -1) {
            float best = 0.0f;
            for (ship_obj *so : ship_objs()) {
                const object *o = ship_obj_object(so);
                const ship *s = ship_of_object(o);
                // Only dying ships with an explosion damage of 100 or more count, the same limit
                // as in ai_warn_ships_of_ship_shockwave.
                if (!s || !(s->flags & SHIP_DYING) || ship_get_explosion_damage(s) < 100) {
                    continue;
                }
                const float d = vec3d_dist_squared(&o->pos, &objp->pos);
                if (aip->shockwave_source_obj == -1 || d < best) {
                    aip->shockwave_source_obj = so->objnum;
                    best = d;
                }
            }
            if (aip->shockwave_source_obj == -1) {
                aip->flags &= ~AI_FLAG_SHOCKWAVE_SHIP;
                return false;
            }
        }
        const int src = aip->shockwave_source_obj;
        // A ship cannot flee its own explosion. The source is cleared so that the next call
        // searches again.
        if (src == OBJ_INDEX(objp)) {
            aip->shockwave_source_obj = -1;
            return false;
        }
        const object *sobj = (src >= 0 && src < MAX_OBJECTS) ? &obj_array[src] : nullptr;
        const ship *sship = ship_of_object(sobj);
        if (!sship) {
            aip->flags &= ~AI_FLAG_SHOCKWAVE_SHIP;
            aip->shockwave_source_obj = -1;
            return false;
        }
        const float dist = vec3d_dist(&objp->pos, &sobj->pos);
        // Unlike the weapon case, getting clear ends the warning: with an outer radius of 200 it
        // is dropped beyond 300 units.
        if (dist > 1.5f * (float)ship_get_explosion_outer_radius(sship)) {
            aip->flags &= ~AI_FLAG_SHOCKWAVE_SHIP;
            return false;
        }
        vec3d away;
        vec3d_normalized_dir(&away, &objp->pos, &sobj->pos);
        *point = sobj->pos;
        // Straight away from the dying ship, and far enough for the heading to stay steady during
        // the escape.
        vec3d_add_scaled(point, &away, 50000.0f);
        return true;
    }
    aip->shockwave_source_obj = -1;
    return false;
}

bool ai_avoid_shockwave(object *objp, ai_info *aip, float frametime)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip) {
        return false;
    }
    // Big ships do not flee, and clearing the warnings spares them this step in later frames.
    if (class_flags(shipp) & SCF_BIG_SHIP) {
        aip->flags &= ~(AI_FLAG_SHOCKWAVE_SHIP | AI_FLAG_SHOCKWAVE_WEAPON);
        return false;
    }
    if (!(aip->flags & AI_FLAG_SHOCKWAVE_NOTICED)) {
        // The chance passed on rises with the AI class, from 0.25 for class 0 to 1.0 for class 3.
        // Until it comes up the ship flies on as if nothing had happened.
        if (!rand_chance((float)aip->ai_class * 0.25f + 0.25f, frametime)) {
            return false;
        }
    }
    vec3d point;
    const bool escape = ai_shockwave_escape_point(objp, aip, &point);
    // Set even when there is no escape point, so the chance is not rolled again for as long as a
    // warning stands.
    aip->flags |= AI_FLAG_SHOCKWAVE_NOTICED;
    if (!escape) {
        return false;
    }
    const float d = steer_toward(objp, aip, &point, frametime);
    // With the nose up to 120 degrees off, the throttle follows the alignment, from 0.5 at d =
    // -0.5 upwards. The burner is lit only when the ship broadly faces the point (d above 0.2), as
    // it would otherwise drive the ship the wrong way.
    if (d >= -0.5f) {
        ai_set_throttle(aip, d + 1.0f);
        if (d > 0.2f && !(objp->phys_info.flags & PF_AFTERBURNER_ON)) {
            afterburner_start(objp);
            aip->afterburner_off_time = mission_time + 2 * F1_0;
        }
    } else {
        // Turned too far away, the ship keeps slow until it has come round.
        ai_set_throttle(aip, 0.3f);
    }
    return true;
}

void ai_warn_ships_of_ship_shockwave(object *objp)
{
    const ship *dying = ship_of_object(objp);
    if (!dying || ship_get_explosion_damage(dying) < 100) {
        return;
    }
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        const ship *s = ship_of_object(o);
        ai_info *aip = ai_of(o);
        if (!s || !aip || o == objp) {
            continue;
        }
        // Docked ships and those waiting for or getting a rearm are not warned. The flag carries
        // no source; each ship finds the nearest one in ai_shockwave_escape_point.
        if (!(class_flags(s) & (SCF_SMALL_SHIP | SCF_TRANSPORT | SCF_FREIGHTER)) || obj_is_docked(o) ||
            (aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED))) {
            continue;
        }
        aip->flags |= AI_FLAG_SHOCKWAVE_SHIP;
    }
}

void ai_warn_team_of_weapon_shockwave(object *objp, int weapon_class)
{
    const ship *firer = ship_of_object(objp);
    // The class number is checked before it is used as an index. Weapons without a shockwave warn
    // nobody.
    if (!firer || weapon_class < 0 || weapon_class >= MAX_WEAPON_TYPES ||
        Weapon_classes[weapon_class].shockwave.speed <= 0.0f) {
        return;
    }
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        const ship *s = ship_of_object(o);
        ai_info *aip = ai_of(o);
        // Only the firer's own team is warned, the firer included.
        if (!s || !aip || s->team != firer->team || obj_is_docked(o) ||
            (aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED))) {
            continue;
        }
        aip->flags |= AI_FLAG_SHOCKWAVE_WEAPON;
    }
}

// ------------------------------------------------------------------ detour, rearm wait

bool ai_fly_detour(object *objp, ai_info *aip, float frametime)
{
    bool flown = false;
    // Half a second of flight plus one frame: at speed 60 with a frame of 0.05 this is 33 units. A
    // faster ship gets a wider reach, so it does not shoot past the point between two frames.
    const float reach = (0.5f + frametime) * objp->phys_info.speed;
    if (aip->flags & AI_FLAG_DETOUR_LEG_1) {
        ai_set_throttle(aip, steer_toward(objp, aip, &aip->detour_point_1, frametime));
        if (timestamp_now() - aip->detour_start_stamp > 15000 ||
            vec3d_dist(&objp->pos, &aip->detour_point_1) < reach) {
            aip->flags &= ~AI_FLAG_DETOUR_LEG_1;
            aip->flags |= AI_FLAG_DETOUR_LEG_2;
        }
        flown = true;
    } else if (aip->flags & AI_FLAG_DETOUR_LEG_2) {
        ai_set_throttle(aip, steer_toward(objp, aip, &aip->detour_point_2, frametime));
        // Both limits count from the start of the detour: the first leg has 15 seconds and the
        // whole detour 30. A first leg that used all its time leaves 15 for the second.
        if (timestamp_now() - aip->detour_start_stamp > 30000 ||
            vec3d_dist(&objp->pos, &aip->detour_point_2) < reach) {
            aip->flags &= ~(AI_FLAG_DETOUR_LEG_1 | AI_FLAG_DETOUR_LEG_2 | AI_FLAG_AVOIDING);
        }
        flown = true;
    }
    aip->flags &= ~AI_FLAG_AVOIDING;
    return flown;
}

bool ai_await_rearm(object *objp, ai_info *aip, float frametime)
{
    // False hands the frame back to the normal steps, so a ship whose support ship is gone does
    // not hang about waiting.
    if (!(aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED)) || !ref_valid(aip->support_obj, aip->support_sig)) {
        return false;
    }
    // A waiting ship must not be held in formation on another object at the same time.
    aip->flags &= ~AI_FLAG_OBJECT_FORMATION;
    object *support = &obj_array[aip->support_obj];
    const ship *sship = ship_of_object(support);
    if (!sship || !(class_flags(sship) & SCF_SUPPORT)) {
        return false;
    }
    if (sship->team == Iff_traitor) {
        ai_abort_rearm(support);
        return false;
    }
    vec3d station = support->pos;
    // The meeting point lies 50 units below the support ship, measured along its own up axis, so
    // it turns with that ship.
    vec3d_add_scaled(&station, &support->orient.uvec, -50.0f);
    const float d = vec3d_dist(&objp->pos, &station);
    if (d > 200.0f) {
        vec3d dir;
        vec3d_normalized_dir(&dir, &station, &objp->pos);
        const float a = vec3d_dot(&objp->orient.fvec, &dir);
        // Throttle grows with distance and alignment. Facing the station from 600 units it is 1.9
        // * 600 / 1500 = 0.76. Within 200 units the ship stops and no longer turns.
        ai_set_throttle(aip, (a + 0.9f) * d / 1500.0f);
        ai_mode_turn_towards_point(&station, objp, frametime);
    } else {
        ai_set_throttle(aip, 0.0f);
    }
    return true;
}

// ------------------------------------------------------------------ leaving

void ai_maybe_self_destruct(object *objp, ai_info *aip, float frametime)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip || game_is_multiplayer()) {
        return;
    }
    // Teams that may call support can have the damage repaired, so their ships are left alone.
    if (shipp->team >= 0 && shipp->team < Num_iffs && (Iff_list[shipp->team].flags & IFFF_SUPPORT_ALLOWED)) {
        return;
    }
    // Only small ships that belong to a wing are removed in this way.
    if (!(class_flags(shipp) & SCF_SMALL_SHIP) || shipp->wingnum < 0) {
        return;
    }
    const bool broken = ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE) <= 0.0f ||
                        ship_get_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS) <= 0.0f;
    if (broken) {
        // The 90 seconds start when engines or weapons are first found at zero. The test for -1
        // keeps the clock from being set anew each frame, and a repair of both stops it.
        if (aip->disabled_destruct_stamp == -1) {
            aip->disabled_destruct_stamp = timestamp(90000);
        }
    } else {
        aip->disabled_destruct_stamp = -1;
    }
    if (aip->disabled_destruct_stamp != -1 && timestamp_passed(aip->disabled_destruct_stamp)) {
        // The damage is spread over frames: a hull strength of 300 and a frame of 0.05 give 16.
        // The added 1 keeps it above zero however little hull is left.
        ship_apply_local_damage(objp, objp, &objp->pos, objp->hull_strength * frametime + 1.0f, -1);
    }
}

void ai_maybe_depart(object *objp)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_of(objp);
    if (!shipp || !aip || (Mission_info.game_type & MISSION_TYPE_TRAINING)) {
        return;
    }
    if (aip->mode == AI_MODE_WARP_OUT || aip->mode == AI_MODE_BAY_DEPART) {
        return;
    }
    // A ship that is already leaving or dying must not be sent off a second time.
    const uint leaving = SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY | SHIP_DYING;
    const bool due = timestamp_is_set(aip->depart_stamp) && timestamp_passed(aip->depart_stamp);
    const uint cflags = class_flags(shipp);
    if ((cflags & SCF_SUPPORT) && due) {
        // Goals are processed once more before the decision, so a support ship that has just been
        // given a job stays. It leaves only with no valid ship to serve and less than a quarter of
        // its hull.
        ai_goals_process(OBJ_INDEX(objp), aip);
        if (!ref_valid(aip->support_obj, aip->support_sig) && obj_get_hull_fraction(objp) < 0.25f &&
            !(shipp->flags & leaving)) {
            mission_do_departure(objp);
        }
        return;
    }
    const bool team_stays = shipp->team >= 0 && shipp->team < Num_iffs &&
                            (Iff_list[shipp->team].flags & IFFF_SUPPORT_ALLOWED);
    // Once their time is due, fighters and bombers leave only if their team cannot call support.
    if (!team_stays && !(shipp->flags & leaving) && (cflags & (SCF_FIGHTER | SCF_BOMBER)) && due) {
        mission_do_departure(objp);
    }
}

// ------------------------------------------------------------------ subsystems

void ai_process_subsystems(int objnum, float frametime)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[objnum];
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    int foes = -1;  // unknown until a turret without a target asks
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        if (ss->current_hits <= 0.0f || !ss->system_info) {
            continue;
        }
        model_subsystem_info *psub = ss->system_info;
        // The range test relies on SUBSYSTEM_ENGINE and SUBSYSTEM_UNKNOWN being the first and last
        // of the types. One bad type ends the pass for the whole ship.
        if (psub->type < SUBSYSTEM_ENGINE || psub->type > SUBSYSTEM_UNKNOWN) {
            Error("Illegal subsystem type.\n");
            return;
        }
        if (psub->type == SUBSYSTEM_TURRET) {
            // An open firing animation closes once no shot has held it open.
            if (ss->turret_anim_state == 2 && timestamp_passed(ss->turret_anim_timer)) {
                for (int i = 0; i < psub->triggered_rotation_count; i++) {
                    const triggered_rotation *entry = &psub->triggered_rotations[i];
                    if (entry->type == ANIM_TRIGGER_TURRET_FIRING) {
                        model_anim_start_subsys(&ss->anim_state, entry, -1);
                    }
                }
                ss->turret_anim_state = 0;
            }
            if (ss->weapons.num_primary_banks > 0 || ss->weapons.num_secondary_banks > 0) {
                // The search through all objects is made only when an armed turret without a
                // target needs it, and the answer then serves the ship's other turrets in this
                // frame.
                if (ss->turret_enemy_objnum < 0 && foes < 0) {
                    foes = world_holds_foe_of(shipp->team) ? 1 : 0;
                }
                // A turret that has a target runs even when no search was made. An idle one runs
                // only if there is some foe to find.
                if (ss->turret_enemy_objnum >= 0 || foes > 0) {
                    turret_ai_frame(shipp, ss, objnum, frametime);
                }
            }
        }
        // Applies to all live subsystems, not just turrets, and follows the turret's AI so that it
        // turns by this frame's decision.
        ship_subsys_rotate(shipp, psub, ss, frametime);
    }
    ai_info *aip = ai_of(objp);
    // A fighter or bomber without engines, not flown by the player, is put into a locked attack.
    if (aip && (class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER)) &&
        ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE) <= 0.0f &&
        !(shipp->flags & (SHIP_DYING | SHIP_DEPART_DOCKBAY)) && !(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
        // Without this test the attack would be started afresh in each frame.
        if (!(aip->mode == AI_MODE_CHASE && aip->submode == CHASE_SUB_ATTACK_LOCKED)) {
            ai_start_attack(objp, nullptr, 0, 0);
            // Set after ai_start_attack, so the submode which that call leaves behind does not
            // stand.
            aip->submode = CHASE_SUB_ATTACK_LOCKED;
        }
    }
}

// ------------------------------------------------------------------ docking pairs

void ai_undock_pair(object *a, object *b)
{
    // Does nothing unless the two are docked with each other, so callers need not check first.
    if (!a || !b || !dock_check_docked_with(a, b)) {
        return;
    }
    ai_do_objects_undocked_stuff(a, b);
}

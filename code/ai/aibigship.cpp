// Fighters and bombers against big ships, and the broadside chase of the
// ship types that prefer to fight side-on. A big ship fills the sky and its
// hull is the danger: the chase here aims the guns at a point on the hull,
// keeps clear of it, and turns to strafing runs when enemy fighters close in.

#include "ai/ai_internal.h"
#include "ai/aibigship.h"
#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aichase.h"
#include "ai/aigoals.h"
#include "ai/aiturret.h"
#include "globalincs/frameclock.h"
#include "globalincs/systemvars.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "physics/physics.h"
#include "ship/afterburner.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>
#include <cmath>
#include <strings.h>

// Each frame entry point takes a ship and its enemy, works out an aim point, distance and nose
// cosine, runs the step of the current submode, then decides on a change of submode and on firing.
// State lives in the ship's ai_info: mode, submode, the time the submode began, lock age, sight
// time and the steering points that one frame writes and a later frame flies to. Chase hands over
// to strafe on hull contact, on enemy small ships close by or on a hit from a big ship, and strafe
// hands back once its enemy is not big or fire has died down. A step that changes mode or submode
// must end or guard the rest of its frame, because submode numbers are read according to the mode.
char Ai_spawn_volley_mission[AI_SPECIAL_NAME_LENGTH] = "";
char Ai_broadside_stop_mission[AI_SPECIAL_NAME_LENGTH] = "";
char Ai_broadside_stop_ship[AI_SPECIAL_NAME_LENGTH] = "";

namespace {

const fix SECOND = F1_0;

// More than span (16.16) has passed since the mission time since.
bool more_than(fix since, fix span)
{
    // The subtraction is done unsigned and read back as signed, so the elapsed time stays right
    // when the 16.16 clock wraps, as long as the true gap is below 32768 seconds. An age exactly
    // equal to span does not count as more.
    return (int32_t)((uint32_t)mission_time - (uint32_t)since) > span;
}

fix fix_after(fix span)
{
    // Unsigned addition keeps a wrap of the clock from being signed overflow, which C++ leaves
    // undefined.
    return (fix)((uint32_t)mission_time + (uint32_t)span);
}

object *object_of_record(const ai_info *aip)
{
    // The record holds a ship index, not an object number, so the way to the object goes through
    // Ships. A bad index at either step gives null, which callers test before use.
    if (!aip || aip->ship_index < 0 || aip->ship_index >= MAX_SHIPS) {
        return nullptr;
    }
    const int objnum = Ships[aip->ship_index].objnum;
    return (objnum >= 0 && objnum < MAX_OBJECTS) ? &obj_array[objnum] : nullptr;
}

const weapon_class_info *wclass(int cls)
{
    return (cls >= 0 && cls < MAX_WEAPON_TYPES) ? &Weapon_classes[cls] : nullptr;
}

const weapon_class_info *current_primary_class(const ship_weapon *sw)
{
    const int bank = sw->current_primary_bank;
    if (bank < 0 || bank >= sw->num_primary_banks || bank >= MAX_SHIP_PRIMARY_BANKS) {
        return nullptr;
    }
    return wclass(sw->primary_bank_weapons[bank]);
}

float class_range(const weapon_class_info *wc)
{
    // A shot ends at whichever limit comes first: at speed 400 with a lifetime of 2 seconds it
    // could fly 800, but a weapon_range of 600 makes the answer 600.
    return std::fmin(wc->max_speed * wc->lifetime, wc->weapon_range);
}

bool is_big(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp && (ship_get_class_flags(shipp) & SCF_BIG_SHIP);
}

// Object slots are reused, so an index alone may point at a newer object. The signature taken when
// the reference was made must still match.
bool ref_alive(int objnum, int sig)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE &&
           obj_array[objnum].signature == sig;
}

// Every timeout in the chase and strafe steps counts from submode_start, so a change of submode
// goes through here unless the old start time is meant to stay or a different one is wanted.
void enter(ai_info *aip, int submode)
{
    aip->submode = submode;
    aip->submode_start = mission_time;
}

void enter_attack(ai_info *aip)
{
    enter(aip, CHASE_SUB_ATTACK);
    // Restarting the shot clock gives the new attack a full six seconds before the chase decides
    // it has gone too long without a shot and closes in.
    aip->last_shot_time = mission_time;
}

// Back to chase; the mode left is remembered.
void resume_chase(ai_info *aip)
{
    // The shot clock is left alone here, unlike in enter_attack, so a ship that last fired more
    // than six seconds ago goes to close attack in its next chase frame.
    aip->resume_mode = aip->mode;
    aip->mode = AI_MODE_CHASE;
    enter(aip, CHASE_SUB_ATTACK);
}

void start_strafe(ai_info *aip, int submode)
{
    aip->mode = AI_MODE_STRAFE;
    // submode_parm keeps the time the whole strafe began, while submode_start restarts with each
    // step. ai_strafe_attack needs the former for its 20 second limit. Callers that want to return
    // to the old mode must save it in resume_mode first, since mode is overwritten here.
    aip->submode_parm = mission_time;
    enter(aip, submode);
}

void maybe_burn(object *objp, ai_info *aip, fix span)
{
    if (ai_may_use_afterburner(objp, aip)) {
        afterburner_start(objp);
        // Starting the burner does not end it: the off time is a separate note that
        // ai_strafe_sidestep compares with the clock. It is written only when the burner was
        // allowed, so a refused burn leaves the earlier time standing.
        aip->afterburner_off_time = fix_after(span);
    }
}

// One of the ship's up, down, right and left directions, by a plain draw.
vec3d random_side(const object *objp)
{
    switch (rand_counted() % 4) {
    case 0:
        return objp->orient.uvec;
    case 1: {
        vec3d v = objp->orient.uvec;
        vec3d_scale(&v, -1.0f);
        return v;
    }
    case 2:
        return objp->orient.rvec;
    default: {
        vec3d v = objp->orient.rvec;
        vec3d_scale(&v, -1.0f);
        return v;
    }
    }
}

// The first firing point (model frame) of the gun bank of the current
// primary bank; null when the model has no such bank.
const vec3d *current_gun_point(const ship *shipp)
{
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    const int bank = shipp->weapons.current_primary_bank;
    // Callers take null as "no gun offset", so a bank number out of range, a model without banks
    // and a bank with no slots must all end here before points[0] is touched.
    if (!pm || !pm->gun_banks || bank < 0 || bank >= pm->gun_bank_count || pm->gun_banks[bank].slot_count <= 0) {
        return nullptr;
    }
    return &pm->gun_banks[bank].points[0];
}

// Distance from point to the nearest face of the ship's box; the point
// margin beyond that face into out when given.
float box_face_distance(const object *objp, const vec3d *point, float margin, vec3d *out = nullptr)
{
    return object_bbox_face_distance(out, objp, point, nullptr, margin);
}

// How far point stands off the ship's box: the distance to the box from
// outside, minus the depth to the nearest face plane from inside. The face
// distance alone measures to the nearest face plane even when the point lies
// off that face, which reads a ship far in front of a long hull as inside it.
float box_clearance(const object *objp, const vec3d *point)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        // Zero reads as touching the hull, so an object that is not a ship never passes the
        // clearance tests of 200 and 300 that end an evasion.
        return 0.0f;
    }
    const float outside = model_distance_to_bbox(shipp->model_num, -1, &objp->orient, &objp->pos, point);
    return outside > 0.0f ? outside : box_face_distance(objp, point, 0.0f);
}

}  // namespace

// ------------------------------------------------------------------ shared

void ai_known_enemy_position(object *objp, object *enemy, ai_info *aip, vec3d *own, vec3d *enemy_pos)
{
    if (own && objp) {
        *own = objp->pos;
    }
    if (!enemy || !aip) {
        return;
    }
    // The enemy position is a sample, refreshed when the stamp comes due and held until then, so
    // lower skill levels with a longer delay act on older data. Without a profile the delay is 0
    // and each call takes a new sample. Both outputs are optional, and passing null for them just
    // keeps the sample fresh.
    if ((int32_t)mission_time >= (int32_t)aip->predict_stamp) {
        aip->predicted_enemy_pos = enemy->pos;
        const ai_profile *p = Mission_info.ai_profile;
        aip->predict_stamp = fix_after(p ? p->predict_position_delay[ai_skill_index()] : 0);
    }
    if (enemy_pos) {
        *enemy_pos = aip->predicted_enemy_pos;
    }
}

// Grows or shrinks the lock age of the selected secondary by one frame. dir must be a unit vector
// towards the aim point, and dist is the distance the caller wants judged, which the chase passes
// less the enemy's radius when no subsystem is aimed at. With no valid bank selected, the old lock
// state is left untouched.
void ai_update_aspect_lock(ai_info *aip, const vec3d *dir, float dist, float radius, float frametime)
{
    object *objp = object_of_record(aip);
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    const ship_weapon *sw = &shipp->weapons;
    const int bank = sw->current_secondary_bank;
    if (bank < 0 || bank >= sw->num_secondary_banks || bank >= MAX_SHIP_SECONDARY_BANKS) {
        return;
    }
    const bool loaded = ship_get_loaded_secondary_banks(shipp, nullptr, nullptr) > 0;
    const weapon_class_info *wc = wclass(sw->secondary_bank_weapons[bank]);
    if (!loaded || !wc || !(wc->flags & WCF_HOMING_ASPECT)) {
        // A weapon that cannot lock clears all three parts of the state, so age built up with one
        // missile is not carried over to another after a bank change.
        aip->target_locked = 0;
        aip->aspect_lock_age = 0.0f;
        aip->flags &= ~AI_FLAG_SEEKING_LOCK;
        return;
    }
    // The two formulas meet at radius 100, where both give 200, so there is no jump. A target of
    // radius 40 gets 260. Beyond this distance the seeking flag goes up, and the aim code then
    // leaves out the lead and points straight at the target.
    const float lock_dist = radius >= 100.0f ? 200.0f : 300.0f - radius;
    if (dist > lock_dist) {
        aip->flags |= AI_FLAG_SEEKING_LOCK;
    } else {
        aip->flags &= ~AI_FLAG_SEEKING_LOCK;
    }
    // The lock is decided afresh on each call: it holds only while the nose is in the cone and the
    // age is full. Turning out of the cone drops it at once, although the age fades more slowly.
    aip->target_locked = 0;
    const float sum = radius + dist;
    // The cone opens as the target fills more of the view: radius 50 at distance 150 gives 0.9 -
    // 0.5 * 50 / 200 = 0.775, and far away it nears 0.9. The floor under the sum avoids a division
    // by zero at the centre.
    const float cone = 0.9f - 0.5f * radius / (sum > 0.001f ? sum : 0.001f);
    if (vec3d_dot(dir, &objp->orient.fvec) > cone) {
        aip->aspect_lock_age += frametime;
        if (aip->aspect_lock_age >= wc->min_lock_time) {
            // Capping the age at the lock time means a long hold earns no credit. With a lock time
            // of 3 seconds, a lost target takes 1.5 seconds to fall to zero, since it decays at
            // twice the rate it grows.
            aip->aspect_lock_age = wc->min_lock_time;
            aip->target_locked = 1;
        }
    } else {
        aip->aspect_lock_age -= 2.0f * frametime;
        if (aip->aspect_lock_age < 0.0f) {
            aip->aspect_lock_age = 0.0f;
        }
    }
}

float ai_threat_weapon_time(ai_info *aip)
{
    // Minus one stands for "no threat" both in the field and in the result, so callers must test
    // for a negative time before comparing it with a limit.
    if (!aip || aip->threat_weapon_obj == -1) {
        return -1.0f;
    }
    const int w = aip->threat_weapon_obj;
    // The weapon may have hit or expired since it was noted. Writing -1 back stops later frames
    // from looking it up again, and that same -1 is what lets the chase leave its evade-weapon
    // submode.
    if (!ref_alive(w, aip->threat_weapon_sig) || obj_array[w].type != OBJ_WEAPON) {
        aip->threat_weapon_obj = -1;
        return -1.0f;
    }
    const object *objp = object_of_record(aip);
    return objp ? ai_weapon_time_to_reach(objp, &obj_array[w]) : -1.0f;
}

float ai_current_primary_range(const ship_weapon *sw)
{
    const weapon_class_info *wc = sw ? current_primary_class(sw) : nullptr;
    // With no usable primary bank the answer is 1000 rather than 0, so the throttle rules that
    // divide or compare by range still behave.
    return wc ? class_range(wc) : 1000.0f;
}

float ai_current_primary_speed(const ship_weapon *sw)
{
    const weapon_class_info *wc = sw ? current_primary_class(sw) : nullptr;
    return wc ? wc->max_speed : 100.0f;
}

// Gives a horizontal vector at right angles to the line from b to a: for a line along +z it yields
// (1, 0, 0). Its length is that of the line's horizontal part, so it is not normalized. For a
// nearly vertical line that part vanishes, and y is set to keep the result from being zero.
void ai_level_right_vector(vec3d *out, const vec3d *a, const vec3d *b)
{
    vec3d d;
    vec3d_normalized_dir(&d, a, b);
    *out = {d.z, 0.0f, -d.x};
    if (vec3d_mag_squared(out) < 0.001f) {
        out->y = 1.0f;
    }
}

void ai_turn_away_from_point(object *objp, const vec3d *point, float bank_override, float frametime)
{
    const ship_class_info *sip = ai_ship_class_of(ship_of_object(objp));
    if (!sip || !point) {
        return;
    }
    vec3d mirror;
    // The point is mirrored through the ship, as twice the position minus the point. A ship at the
    // origin fleeing (0, 0, 100) steers for (0, 0, -100), so the ordinary turn-towards code does
    // the work.
    vec3d_copy_scale(&mirror, &objp->pos, 2.0f);
    vec3d_sub_from(&mirror, point);
    ai_turn_towards_point(&mirror, objp, frametime, sip->mean_rotation_time, nullptr, nullptr, bank_override,
                          AITTV_NO_PROFILE_SCALE, nullptr, 0);
}

void ai_named_mission_secondary(object *objp, ai_info *aip)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || !aip || Ai_spawn_volley_mission[0] == '\0' || !(Mission_info.flags & MISSION_FLAG_SUBSPACE) ||
        strcasecmp(Current_mission_filename, Ai_spawn_volley_mission) != 0) {
        return;
    }
    // The name must begin with delta in any case and have a digit from 1 to 6 as its seventh
    // character, as in "Delta 3". The length test comes first so that reading index 6 stays inside
    // the name.
    if (strncasecmp(shipp->ship_name, "delta", 5) != 0 || strlen(shipp->ship_name) < 7) {
        return;
    }
    const char digit = shipp->ship_name[6];
    if (digit < '1' || digit > '6') {
        return;
    }
    const int i = digit - '1';
    // Whole mission seconds after the first two minutes. Each ship gets its own period so that the
    // volleys spread out: digit 3 gives i = 2 and a period of 23, which opens a two second window
    // at s = 23 and 24, then again at 46 and 47.
    const int s = (int)((int32_t)mission_time >> 16) - 120;
    if (s <= 0 || s % (3 * i + 17) >= 2) {
        return;
    }
    // The volley needs at least one fighter or bomber that this team attacks within 1500 units.
    // The count is used only as zero or not zero.
    const int mask = iff_get_attack_mask(shipp->team);
    int count = 0;
    for (ship_obj *so : ship_objs()) {
        const object *other = ship_obj_object(so);
        if (!other) {
            continue;
        }
        const ship *os = ship_of_object(other);
        if (os && iff_matches_mask(os->team, mask) && (ship_get_class_flags(os) & (SCF_FIGHTER | SCF_BOMBER)) &&
            vec3d_dist_quick(&objp->pos, &other->pos) < 1500.0f) {
            count++;
        }
    }
    if (count == 0) {
        return;
    }
    ship_weapon *sw = &shipp->weapons;
    const int b0 = sw->current_secondary_bank;
    ai_select_secondary_by_flags(objp, sw, WCF_SPAWN, 0);
    if (b0 < 0 || b0 >= MAX_SHIP_SECONDARY_BANKS) {
        return;
    }
    if (timestamp_is_set(sw->next_secondary_fire_stamp[b0]) && timestamp_passed(sw->next_secondary_fire_stamp[b0]) &&
        ship_fire_secondary_weapon(objp, 0) > 0) {
        sw->next_secondary_fire_stamp[b0] = timestamp(2500);
    }
}

// ------------------------------------------------------------ big-ship chase

void ai_big_ship_chase(object *objp, object *enemy, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_record_of_object(objp);
    ship_class_info *sip = ai_ship_class_of(shipp);
    if (!shipp || !aip || !sip || !enemy) {
        return;
    }
    const float R = enemy->radius;

    ai_named_mission_secondary(objp, aip);
    // No outputs are asked for: the call refreshes the remembered enemy position for the steps
    // that read it later.
    ai_known_enemy_position(objp, enemy, aip, nullptr, nullptr);

    vec3d aim;
    ai_attacker_attack_point(enemy, objp, &aim, 0.8f);
    // lead stays at the enemy's centre unless it moves faster than 3. When it does, the lead is
    // worked out for the centre and the same shift is added to the hull point, so one prediction
    // serves the whole hull.
    vec3d lead = enemy->pos;
    vec3d lead_offset = {0.0f, 0.0f, 0.0f};
    if (enemy->phys_info.speed > 3.0f) {
        ai_compute_aim_point(&lead, objp, enemy, aip);
        vec3d_sub(&lead_offset, &lead, &enemy->pos);
        vec3d_add_to(&aim, &lead_offset);
    }
    if (aip->target_subsys) {
        // A targeted subsystem replaces the hull point and drops the lead. The shift is added
        // again further down, once the ship roughly faces a target it has had for a second and is
        // not seeking a lock.
        ship_subsys_world_position(&aim, enemy, aip->target_subsys);
    }
    vec3d dir;
    float dist = vec3d_normalized_dir(&dir, &aim, &objp->pos);
    float dot = vec3d_dot(&dir, &objp->orient.fvec);

    // Ran into the hull: break off into a strafe.
    if ((aip->flags & AI_FLAG_AVOIDING) && ai_strafe_check_break_off(objp, enemy, dist, &aim)) {
        // The check takes its detour branch here because the avoiding flag is set, so detour
        // points are laid as well. It returns 0 for a kamikaze ship, which therefore stays in the
        // chase and keeps its flag.
        start_strafe(aip, STRAFE_SUB_DASH);
        return;
    }

    if (aip->flags & AI_FLAG_KAMIKAZE) {
        ai_set_throttle(aip, 1.0f);
        if (dist < 400.0f && ai_may_use_afterburner(objp, aip)) {
            afterburner_start(objp);
            aip->afterburner_off_time = fix_after(3 * SECOND);
        }
    }

    // Aspect lock.
    if (dot < 0.25f || aip->target_age < 1.0f || (aip->flags & AI_FLAG_SEEKING_LOCK)) {
        // A cosine below 0.25 means the target is more than about 75 degrees off the nose. In that
        // state, or with a target younger than one second, lead would be of no use, so the unled
        // aim stands.
        ai_update_aspect_lock(aip, &dir, dist - R, R, frametime);
    } else if (aip->target_subsys) {
        ship_subsys_world_position(&aim, enemy, aip->target_subsys);
        vec3d_add_to(&aim, &lead_offset);
        // Distance, direction and cosine must be taken again after the aim moves, since the guard,
        // the submode tests and the firing below all use them.
        dist = vec3d_normalized_dir(&dir, &aim, &objp->pos);
        dot = vec3d_dot(&dir, &objp->orient.fvec);
        ai_update_aspect_lock(aip, &dir, dist, R, frametime);
    } else {
        ai_update_aspect_lock(aip, &dir, dist - R, R, frametime);
        if (enemy->flags & OBJ_FLAG_PROTECTED) {
            // Someone wants it alive: look for another enemy nearby.
            aip->target_obj = -1;
            const ai_profile *p = Mission_info.ai_profile;
            // With no other enemy within 2500 the ship falls back to its default behaviour and the
            // frame ends. Otherwise the rest of this frame still runs against the enemy passed in,
            // even though target_obj has been cleared.
            if (ai_find_nearest_enemy(OBJ_INDEX(objp), 2500.0f, p ? p->max_player_attackers[ai_skill_index()] : 99) == -1) {
                ai_default_behaviour(objp);
                return;
            }
        }
    }

    if (aip->submode == CHASE_SUB_ATTACK || aip->submode == CHASE_SUB_CLOSE_ATTACK) {
        // Going round the hull matters only from some way out: for radius 300 the test starts
        // beyond 700 from the led centre. When the avoidance takes the helm, the whole frame ends
        // here, with no submode change and no firing.
        if (vec3d_dist_quick(&objp->pos, &lead) > 2.0f * R + 100.0f &&
            ai_avoid_big_ship(objp, enemy, aip, &lead, 10.0f, frametime)) {
            return;
        }
        // A fresh target is turned on in short spells. The start time is set back 2.75 seconds, so
        // the 3 second limit of keep-turning ends the spell after a quarter second. target_age
        // grows by the cosine times the frame time, so facing the target brings the end of this
        // phase sooner. Calling enter would give a full 3 second turn.
        if (aip->target_age < 2.0f && (dot < 0.9f || dist > 300.0f)) {
            aip->submode = CHASE_SUB_KEEP_TURNING;
            aip->submode_start = (fix)((uint32_t)mission_time - (uint32_t)(SECOND * 11 / 4));
            if (dot > 0.0f) {
                aip->target_age += dot * frametime;
            }
        }
    }

    bool path_steers = false;
    switch (aip->submode) {
    case CHASE_SUB_KEEP_TURNING:
        ai_chase_keep_turning(objp, frametime);
        break;
    case CHASE_SUB_ATTACK:
    case CHASE_SUB_CLOSE_ATTACK:
    case CHASE_SUB_ATTACK_LOCKED:
        path_steers = ai_big_ship_attack(objp, aip, enemy, sip, &aim, dist, shipp->model_num, frametime) == 1;
        break;
    case CHASE_SUB_EVADE:
    case CHASE_SUB_AVOID:
        ai_big_ship_evade(objp, enemy, frametime);
        break;
    case CHASE_SUB_EVADE_WEAPON:
        ai_evade_weapon(objp, frametime);
        break;
    default:
        // A submode that belongs to another kind of chase, or is left over from another mode, is
        // turned into a plain attack.
        enter_attack(aip);
        break;
    }
    // The attack step may have started a strafe. submode then holds a strafe value, which the
    // chase tests below would misread and overwrite.
    if (aip->mode == AI_MODE_STRAFE) {
        return;
    }

    // Taken after the switch, because the step just run may have begun or ended an evasion.
    const bool evading = aip->submode == CHASE_SUB_EVADE || aip->submode == CHASE_SUB_AVOID;
    if (!evading) {
        // Too long without a shot: close in.
        if (aip->submode != CHASE_SUB_CLOSE_ATTACK && more_than(aip->last_shot_time, 6 * SECOND)) {
            // The order counts: enter_attack resets both clocks but sets plain attack, so the
            // close-attack value has to be written after it. Resetting the shot clock also keeps
            // this from firing again at once when the ship later leaves close attack.
            enter_attack(aip);
            aip->submode = CHASE_SUB_CLOSE_ATTACK;
        }
        // Hull guard: brake or go round before the hull comes up. It
        // measures the closing on the aim point, so it stands down while an
        // attack path, laid clear of the hull, steers the ship: its brake
        // would back the ship away from the path for good.
        if (!path_steers) {
            const int action =
                ai_hull_guard_action(dist, &dir, &aip->attack_normal, &objp->phys_info.vel, objp->phys_info.speed);
            // A detour is repeated each frame while the hull is near, which ai_start_detour
            // tolerates by ignoring calls during a running first leg. Braking asks for full
            // reverse and overrides the throttle the step above chose.
            if (action == AI_HULL_DETOUR) {
                ai_start_detour(objp, enemy, &objp->pos, nullptr);
            } else if (action == AI_HULL_BRAKE) {
                ai_set_throttle(aip, -1.0f);
            }
        }
    }

    const fix in_sub = (fix)((uint32_t)mission_time - (uint32_t)aip->submode_start);
    switch (aip->submode) {
    case CHASE_SUB_KEEP_TURNING:
        if (in_sub > 3 * SECOND) {
            enter_attack(aip);
        }
        break;
    case CHASE_SUB_ATTACK:
    case CHASE_SUB_CLOSE_ATTACK:
    case CHASE_SUB_ATTACK_LOCKED:
        break;
    case CHASE_SUB_EVADE:
        // For a radius of 250 this ends the evasion at 1000 from the aim point. ai_big_ship_evade
        // has its own exits by clearance from the hull, and whichever is met first counts.
        if (dist > 4.0f * R) {
            enter_attack(aip);
        }
        break;
    case CHASE_SUB_AVOID:
        // Clearance from the box is used here rather than distance to the aim point, which may lie
        // far along the hull from the part being avoided.
        if (box_clearance(enemy, &objp->pos) > 300.0f) {
            enter_attack(aip);
        }
        break;
    case CHASE_SUB_EVADE_WEAPON:
        if (aip->threat_weapon_obj == -1) {
            enter_attack(aip);
        }
        break;
    default:
        enter_attack(aip);
        break;
    }

    // A ship that follows a path or evades holds its fire, and the sight time fades by a share of
    // itself each frame: 5 percent at a frame time of 0.05. It thus fades smoothly instead of
    // dropping to zero.
    if (aip->mode == AI_MODE_EVADE || aip->path_first != -1) {
        aip->enemy_in_sight_time *= 1.0f - frametime;
    } else {
        ai_big_ship_fire(objp, enemy, dist, dot, frametime);
    }
}

// Judges both room and time to the hull and returns the stronger action that applies. dir must be
// of unit length; a normal that is not close to unit length counts as unknown, and then the full
// speed is taken as closing speed. From 300 outwards nothing is done.
int ai_hull_guard_action(float dist, const vec3d *dir, const vec3d *normal, const vec3d *vel, float speed)
{
    if (dist >= 300.0f) {
        return AI_HULL_CLEAR;
    }
    const bool has_normal = vec3d_mag_squared(normal) > 0.9f;
    // k: the room left to the hull, along its normal when it is known.
    float k = 0.3f * dist;
    if (has_normal) {
        k = std::fmax(k, std::fabs(vec3d_dot(dir, normal)) * dist);
    }
    float tau = 100.0f;
    if (speed > 0.1f) {
        const float closing = has_normal ? std::fabs(vec3d_dot(vel, normal)) : speed;
        tau = closing > 0.0001f ? k / closing : 100.0f;
    }
    // The least room grows by 2 for each unit of speed above 50. Head-on with a known normal at
    // distance 200, speed 80 needs 120 and has 2.5 seconds left, so the way is clear; speed 130
    // needs 220 and calls for a detour.
    const float m = 60.0f + std::fmax(0.0f, 2.0f * (speed - 50.0f));
    if (k < m || tau < 1.0f) {
        return AI_HULL_DETOUR;
    }
    if (k < 150.0f || tau < 1.5f) {
        return AI_HULL_BRAKE;
    }
    return AI_HULL_CLEAR;
}

float ai_big_ship_attack_throttle(float cosine, float dist, float range, bool subsys, float target_speed,
                                  float top_speed)
{
    // Against a subsystem the ship closes at full throttle to 20 inside gun range, then keeps pace
    // with the enemy. With cosine 0.95, enemy speed 20 and top speed 80 it takes the larger of
    // 0.05 and 0.25.
    if (subsys) {
        if (dist > range - 20.0f) {
            return 1.0f;
        }
        return std::fmax(1.0f - cosine, top_speed > 0.0f ? target_speed / top_speed : 0.0f);
    }
    // Too close wins over facing: inside 150 the ship backs off whatever the angle. The cosine
    // steps after it then let a ship that still has to turn go slower than one on course.
    if (dist < 150.0f) {
        return -1.0f;
    }
    if (cosine < 0.0f) {
        return 0.5f;
    }
    if (cosine < 0.75f) {
        return 0.75f;
    }
    // Guns on the target and well inside range: hover.
    return dist <= range / 2.0f ? 1.0f - cosine : 1.0f;
}

// Flies one attack frame and returns 1 only when an attack path steers the ship, which tells the
// chase to leave its hull guard out. Every other way out returns 0, including those that have just
// changed the mode or submode, so the caller must look at those as well.
int ai_big_ship_attack(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, const vec3d *aim, float dist,
                       int model_num, float frametime)
{
    ship *shipp = ship_of_object(objp);
    (void)dist;
    (void)model_num;
    if (!aip || !sip || !aim || !shipp || !enemy) {
        return 0;
    }

    const float t = ai_threat_weapon_time(aip);
    // A weapon due within four seconds takes priority over the attack. The lower bound filters out
    // the -1 that means no threat.
    if (t >= 0.0f && t < 4.0f) {
        enter(aip, CHASE_SUB_EVADE_WEAPON);
        aip->evade_point = enemy->pos;
        return 0;
    }

    if (objp->phys_info.speed < 3.0f) {
        // Shot at while nearly stopped: turn on a nearby shooter, else evade.
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            // The list holds objects of all types, and the instance has to be in range before it
            // indexes Weapons. The loop does not stop at a match, so with several shots coming in
            // the last one in the list settles the target and submode.
            if (o->type != OBJ_WEAPON || o->instance < 0 || o->instance >= MAX_WEAPONS) {
                continue;
            }
            const weapon_instance *wp = &Weapons[o->instance];
            const weapon_class_info *wc = wclass(wp->weapon_info_index);
            if (!wc || wc->subtype != WP_LASER || !iff_attacks(shipp->team, wp->team)) {
                continue;
            }
            vec3d to_ship;
            // The direction runs from the shot to the ship, so a shot whose nose lies within about
            // 18 degrees of it, a cosine above 0.95, is flying at the ship. Shots 200 or more away
            // are passed over.
            if (vec3d_normalized_dir(&to_ship, &objp->pos, &o->pos) >= 200.0f) {
                continue;
            }
            // Only shots flying at the ship count.
            if (vec3d_dot(&o->orient.fvec, &to_ship) <= 0.95f) {
                continue;
            }
            // The shooter becomes the target only if it still exists and is within 300 of its
            // shot. Otherwise there is nobody near to turn on and the ship evades.
            if (ref_alive(o->parent, o->parent_sig) && vec3d_dist_quick(&obj_array[o->parent].pos, &o->pos) < 300.0f) {
                ai_set_target(aip, o->parent);
                enter(aip, CHASE_SUB_ATTACK);
            } else {
                enter(aip, CHASE_SUB_EVADE);
                aip->evade_point = enemy->pos;
            }
        }

        // Enemy small ships close by while the ship sits in front of a big
        // one: strafe instead.
        if ((sip->flags & SCF_SMALL_SHIP) && aip->small_ship_check_stamp != 0 &&
            timestamp_passed(aip->small_ship_check_stamp)) {
            // The scan over all ships runs at most once in two seconds. A stamp of 0 counts as not
            // armed and skips it, so something must set the stamp before the first scan.
            aip->small_ship_check_stamp = timestamp(2000);
            for (ship_obj *so : ship_objs()) {
                const object *other = ship_obj_object(so);
                if (!other) {
                    continue;
                }
                const ship *os = ship_of_object(other);
                if (!os || other == objp || !iff_attacks(shipp->team, os->team) ||
                    !(ship_get_class_flags(os) & SCF_SMALL_SHIP)) {
                    continue;
                }
                // 360000 is 600 squared, which spares a square root for each ship.
                if (vec3d_dist_squared(&objp->pos, &other->pos) < 360000.0f) {
                    aip->resume_mode = aip->mode;
                    start_strafe(aip, STRAFE_SUB_ATTACK);
                    return 0;
                }
            }
        }
    }

    // An attack path steers by itself, so nothing below may turn the ship or set its throttle in
    // the same frame.
    if (ai_attack_path_to_subsys(objp, 1, frametime) == 1) {
        return 1;
    }

    // Bring the guns, not the nose, onto the aim point; far out, also level
    // the wings.
    const vec3d *gun = current_gun_point(shipp);
    vec3d to_aim;
    // The distance is measured anew from the ship's centre to the aim point. The cosine is that of
    // the nose even though the turn lines up the gun, because the throttle cares where the ship
    // will move.
    const float d = vec3d_normalized_dir(&to_aim, aim, &objp->pos);
    const float cosine = vec3d_dot(&to_aim, &objp->orient.fvec);
    vec3d right;
    const vec3d *rvec = nullptr;
    if (d > 500.0f) {
        ai_level_right_vector(&right, aim, &objp->pos);
        rvec = &right;
    }
    ai_turn_towards_point(aim, objp, frametime, sip->mean_rotation_time, nullptr, gun, 0.0f, 0, rvec, 0);

    // Only the enemy's speed along its own nose counts; sideways drift is left out, and an enemy
    // moving backwards gives a negative value that the throttle rule's other term outweighs.
    const float target_speed = vec3d_dot(&enemy->phys_info.vel, &enemy->orient.fvec);
    const float throttle = ai_big_ship_attack_throttle(cosine, d, ai_current_primary_range(&shipp->weapons),
                                                       aip->target_subsys != nullptr, target_speed, sip->max_speed);
    ai_set_throttle(aip, throttle);
    return 0;
}

void ai_big_ship_evade(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || !enemy) {
        return;
    }
    vec3d own, known;
    ai_known_enemy_position(objp, enemy, aip, &own, &known);
    const float d = vec3d_dist_quick(&own, &known);
    vec3d u;
    vec3d_rand_unit(&u);
    // A new point each frame of one quarter second in every half second.
    if (mission_time & 0x4000) {
        // The scatter is half the distance: at 600 the point lies 300 from the known position in a
        // random direction. In the other quarter second the last point stays, so the ship holds
        // one heading for a moment between jitters.
        aip->evade_point = known;
        vec3d_add_scaled(&aip->evade_point, &u, d / 2.0f);
    }
    // The throttle runs as a sawtooth from 1.0 down to 1 - 63 / 128, about 0.51, once every
    // quarter second: the shift leaves 256 steps a second and the mask keeps 64 of them.
    ai_set_throttle(aip, 1.0f - (float)((mission_time >> 8) & 63) / 128.0f);
    ai_turn_away_from_point(objp, &aip->evade_point, 0.0f, frametime);

    const float b = box_clearance(enemy, &objp->pos);
    // The ship returns at once when more than 300 clear. After five seconds 200 is enough, so a
    // ship that cannot gain distance from a moving hull still gets back to the attack.
    if (b > 300.0f) {
        enter(aip, CHASE_SUB_ATTACK);
    } else if (b > 200.0f && more_than(aip->submode_start, 5 * SECOND)) {
        enter(aip, CHASE_SUB_ATTACK);
    }
}

void ai_big_ship_fire(object *objp, object *enemy, float dist, float dot, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_record_of_object(objp);
    if (!shipp || !aip || !enemy) {
        return;
    }
    const float R = enemy->radius;
    ship_weapon *sw = &shipp->weapons;
    // The nose must be roughly on the hull before anything counts as in sight. Radius 300 at
    // distance 300 gives 0.95 - 0.25 = 0.70. Outside that the sight time fades and the guns are
    // told to stop.
    if (dot <= 0.95f - 0.5f * R / std::fmax(1.0f, dist + R)) {
        aip->enemy_in_sight_time *= 1.0f - frametime;
        ship_stop_fire_primary_banks(objp, frametime);
        return;
    }
    aip->enemy_in_sight_time += frametime;
    // A second, usually tighter gate for shooting, eased by the size of the hull: accuracy 0.5
    // with radius 200 at distance 1000 gives 0.05 + 0.9 - 0.2 = 0.75. Close in the value would
    // drop too far, so 0.5 is the floor. Between the two gates the sight time grows but nothing
    // fires.
    const float h = std::fmax(0.5f, aip->accuracy / 10.0f + 0.9f - R / std::fmax(1.0f, dist));
    if (dot <= h || sw->num_primary_banks <= 0) {
        ship_stop_fire_primary_banks(objp, frametime);
        return;
    }

    bool fired = false;
    const weapon_class_info *pc = current_primary_class(sw);
    if (pc && class_range(pc) > dist) {
        fired = ai_fire_primary(objp, frametime) == 1;
    }

    // A protected enemy may still be hit with guns, but no secondary is chosen or fired at it.
    if (!(enemy->flags & OBJ_FLAG_PROTECTED)) {
        // The choice may change the current bank, so the bank number is read after it. Stamps and
        // weapon class below all belong to that bank.
        ai_choose_secondary(objp, aip, enemy);
        const int b = sw->current_secondary_bank;
        const weapon_class_info *sc =
            (b >= 0 && b < sw->num_secondary_banks && b < MAX_SHIP_SECONDARY_BANKS) ? wclass(sw->secondary_bank_weapons[b])
                                                                                    : nullptr;
        if (sc) {
            const bool fast = (aip->flags & AI_FLAG_FAST_SECONDARY_FIRE) != 0;
            const int wait_ms = (int)(1000.0f * sc->fire_wait);
            // Fast fire only shortens a wait. A stamp 4 seconds off with a fire_wait of 1.5 comes
            // down to 1500 ms, while one already nearer stays as it is.
            if (fast && timestamp_until(sw->next_secondary_fire_stamp[b]) > wait_ms) {
                sw->next_secondary_fire_stamp[b] = timestamp(wait_ms);
            }
            if (timestamp_is_set(sw->next_secondary_fire_stamp[b]) && timestamp_passed(sw->next_secondary_fire_stamp[b])) {
                float range = (sc->flags2 & WCF2_LOCAL_SSM) ? sc->lssm_lock_range : class_range(sc);
                // In full nebula the usable range is cut by a fifth when the nebula range setting
                // is on, so 2000 becomes 1600.
                if ((Mission_info.flags & MISSION_FLAG_FULLNEB) && Nebula_sec_range) {
                    range *= 0.8f;
                }
                if (range > dist && ai_fire_secondary(objp) == 1) {
                    const int cls = sw->secondary_bank_weapons[b];
                    const float delay = fast ? sc->fire_wait
                                             : ai_secondary_fire_delay_drawn(objp, aip, cls);
                    sw->next_secondary_fire_stamp[b] = timestamp((int)(delay * 1000.0f));
                } else {
                    // Out of range or refused by the firing call: try again in a quarter second.
                    // Without this the passed stamp would lead to an attempt in every frame.
                    sw->next_secondary_fire_stamp[b] = timestamp(250);
                }
            }
        }
    }
    if (!fired) {
        // Reached with the nose on target but no gun shot made, for want of range or a refused
        // shot. The banks must still be told to stop, or they would be left as if firing.
        ship_stop_fire_primary_banks(objp, frametime);
    }
}

// ------------------------------------------------------------------ strafe

void ai_strafe(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || !enemy) {
        return;
    }
    // The break-off distances and retreat points are built around a large hull, so a target that
    // is not a big ship, or not a ship at all, goes back to the chase.
    if (!is_big(enemy)) {
        resume_chase(aip);
        return;
    }
    switch (aip->submode) {
    case STRAFE_SUB_ATTACK:
        ai_strafe_attack(objp, enemy, frametime);
        break;
    case STRAFE_SUB_DASH: {
        const fix in_sub = (fix)((uint32_t)mission_time - (uint32_t)aip->submode_start);
        vec3d aim;
        float dist, dot;
        // Either failure has already changed course: the aim call went back to chase, or the check
        // began a retreat or detour. Leaving the switch here keeps the half-second test from
        // overwriting that new submode.
        if (!ai_big_ship_aim(objp, enemy, &aim, &dist, &dot, frametime) ||
            ai_strafe_check_break_off(objp, enemy, dist, &aim)) {
            break;
        }
        if (in_sub > SECOND / 2) {
            enter(aip, STRAFE_SUB_ATTACK);
        }
        ai_mode_turn_towards_point(&aip->station_point, objp, frametime);
        ai_set_throttle(aip, 1.0f);
        break;
    }
    case STRAFE_SUB_RETREAT:
        ai_strafe_retreat(objp, frametime);
        break;
    case STRAFE_SUB_SIDESTEP:
        ai_strafe_sidestep(objp, frametime);
        break;
    case STRAFE_SUB_RESUME:
        // A one-frame step between retreat and attack. The submode is written directly, so
        // submode_start keeps the time the retreat ended.
        aip->submode = STRAFE_SUB_ATTACK;
        break;
    default:
        break;
    }
}

void ai_strafe_attack(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    const ship_class_info *sip = ai_ship_class_of(ship_of_object(objp));
    if (!aip || !sip || !enemy) {
        return;
    }
    if (ai_attack_path_to_subsys(objp, 0, frametime) == 1) {
        return;
    }
    vec3d aim;
    float dist, dot;
    if (!ai_big_ship_aim(objp, enemy, &aim, &dist, &dot, frametime) ||
        ai_strafe_check_break_off(objp, enemy, dist, &aim)) {
        return;
    }
    // A kamikaze ship inside 1200 stops shooting and dodging and flies straight at the aim point.
    // The break-off check above returns 0 for it, so nothing turns it away.
    if ((aip->flags & AI_FLAG_KAMIKAZE) && dist < 1200.0f) {
        ai_turn_towards_point(&aim, objp, frametime, sip->mean_rotation_time, nullptr, nullptr, 0.0f, 0, nullptr, 0);
        ai_set_throttle(aip, 1.0f);
        if (dist < 400.0f) {
            maybe_burn(objp, aip, 3 * SECOND);
        }
        return;
    }
    // Dodge a shot about to hit, unless a lock is nearly built.
    if (!((aip->flags & AI_FLAG_SEEKING_LOCK) && aip->aspect_lock_age >= 2.0f)) {
        const float t = ai_threat_weapon_time(aip);
        if (t > 0.0f && t < 1.5f) {
            const vec3d side = random_side(objp);
            vec3d way = objp->orient.fvec;
            // The dash goes twice as far sideways as forward, about 63 degrees off the nose. Times
            // 1000 the point lies 1000 ahead and 2000 aside, too far to be reached in the half
            // second that both the dash and its burn last.
            vec3d_add_scaled(&way, &side, 2.0f);
            aip->station_point = objp->pos;
            vec3d_add_scaled(&aip->station_point, &way, 1000.0f);
            enter(aip, STRAFE_SUB_DASH);
            maybe_burn(objp, aip, SECOND / 2);
        }
    }
    // Firing and turning on the aim go on even in the frame that starts a dash; the dash itself
    // steers from the next frame.
    ai_big_ship_fire(objp, enemy, dist, dot, frametime);
    ai_mode_turn_towards_point(&aim, objp, frametime);
    ai_set_throttle(aip, 1.0f);
    // Both clocks must pass 20 seconds: no hit for that long, and a strafe at least that old. The
    // second keeps a ship that has not been hit lately from leaving a strafe it has just begun.
    if (more_than(aip->hit_time, 20 * SECOND) && more_than(aip->submode_parm, 20 * SECOND)) {
        resume_chase(aip);
    }
}

int ai_strafe_check_break_off(object *objp, object *enemy, float dist, const vec3d *aim)
{
    (void)dist;
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || !enemy || !aim) {
        return 0;
    }
    vec3d v;
    // Room is measured along the hull normal when that is known, but is taken as at least a fifth
    // of the straight distance, so a shallow approach along the hull does not read as contact. An
    // unset normal leaves just that fifth.
    vec3d_sub(&v, aim, &objp->pos);
    const float m = vec3d_mag_quick(&v);
    const float k = vec3d_mag_quick(&aip->attack_normal) <= 0.9f ? 0.2f * m : -vec3d_dot(&v, &aip->attack_normal);
    const float r = std::fmax(0.2f * m, k);
    const float speed = objp->phys_info.speed;
    const float s = std::fmax(0.0f, speed - 50.0f);
    // This stands before the avoiding test, so a kamikaze ship neither breaks off nor has its
    // avoiding flag cleared.
    if (aip->flags & AI_FLAG_KAMIKAZE) {
        return 0;
    }
    if (aip->flags & AI_FLAG_AVOIDING) {
        // Clearing the flag makes one contact lead to one detour. The submode stays as it was, and
        // the caller reads the 1 as an order to stop steering at the enemy in this frame.
        aip->flags &= ~AI_FLAG_AVOIDING;
        ai_start_detour(objp, enemy, &objp->pos, nullptr);
        return 1;
    }
    // A stopped ship never runs out of time, only out of room.
    const bool time_short = speed > 0.0f && r / speed < 2.0f;
    // Less than two seconds of flight or less than 100 plus the speed above 50 breaks off. With
    // room 160 at speed 90, the margin of 140 is kept but 160 / 90 is about 1.8 seconds, so the
    // ship retreats.
    if (time_short || r < s + 100.0f) {
        enter(aip, STRAFE_SUB_RETREAT);
        // The retreat goal lies 300 outside the box face nearest to the ship, which gives the
        // shortest way clear of the hull. It is fixed here once and does not follow the enemy.
        box_face_distance(enemy, &objp->pos, 300.0f, &aip->station_point);
        maybe_burn(objp, aip, 3 * SECOND);
        return 1;
    }
    return 0;
}

void ai_strafe_retreat(object *objp, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip) {
        return;
    }
    if (vec3d_dist_quick(&objp->pos, &aip->station_point) < 70.0f) {
        enter(aip, STRAFE_SUB_RESUME);
        return;
    }
    // After 1.5 seconds the ship swerves, so a long retreat becomes a zigzag: sidesteps of 0.7
    // seconds between straight runs. The swerve point is the goal shifted by 200 forward and 200
    // to a random side, so progress goes on.
    if (more_than(aip->submode_start, SECOND * 3 / 2)) {
        const vec3d side = random_side(objp);
        vec3d way = objp->orient.fvec;
        vec3d_add_to(&way, &side);
        aip->evade_point = aip->station_point;
        vec3d_add_scaled(&aip->evade_point, &way, 200.0f);
        enter(aip, STRAFE_SUB_SIDESTEP);
    }
    ai_mode_turn_towards_point(&aip->station_point, objp, frametime);
    ai_set_throttle(aip, 1.0f);
}

void ai_strafe_sidestep(object *objp, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip) {
        return;
    }
    // The burn begun by the break-off or the dash is ended here once its time is up, whichever
    // step started it.
    if ((objp->phys_info.flags & PF_AFTERBURNER_ON) && (int32_t)mission_time >= (int32_t)aip->afterburner_off_time) {
        afterburner_stop(objp, 0);
    }
    if (vec3d_dist_quick(&objp->pos, &aip->station_point) < 70.0f) {
        enter(aip, STRAFE_SUB_RESUME);
        return;
    }
    if (more_than(aip->submode_start, SECOND * 7 / 10)) {
        enter(aip, STRAFE_SUB_RETREAT);
        // Back on the straight leg, a ship hit within the last five seconds burns for one more
        // second; one left in peace saves its fuel.
        if (!more_than(aip->hit_time, 5 * SECOND)) {
            maybe_burn(objp, aip, SECOND);
        }
    }
    ai_mode_turn_towards_point(&aip->evade_point, objp, frametime);
    ai_set_throttle(aip, 1.0f);
}

// Shared first step of dash and attack: finds the aim point, leads it when that makes sense, and
// updates the aspect lock. False means the caller must do no more this frame. On a missing ship,
// record or enemy the outputs stay unwritten.
bool ai_big_ship_aim(object *objp, object *enemy, vec3d *aim, float *dist, float *dot, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_record_of_object(objp);
    if (!shipp || !aip || !enemy) {
        return false;
    }
    if (!is_big(enemy)) {
        // Callers get a usable answer even though they stop here.
        *aim = enemy->pos;
        *dist = vec3d_dist(&objp->pos, &enemy->pos);
        *dot = 0.0f;
        resume_chase(aip);
        return false;
    }
    ai_known_enemy_position(objp, enemy, aip, nullptr, nullptr);
    vec3d a;
    if (aip->target_subsys) {
        ship_subsys_world_position(&a, enemy, aip->target_subsys);
    } else {
        ai_attacker_attack_point(enemy, objp, &a, 0.8f);
    }
    // Distances here start at the nose, one radius ahead of the centre, so a ship of radius 20
    // reads 20 less than from its centre when facing the target.
    vec3d nose = objp->pos;
    vec3d_add_scaled(&nose, &objp->orient.fvec, objp->radius);
    vec3d dir;
    vec3d_normalized_dir(&dir, &a, &nose);
    float cosine = vec3d_dot(&dir, &objp->orient.fvec);
    // The lead is left out while the ship faces well away, has had the target for less than a
    // second or is still seeking a lock. The cosine tested is that of the unled point.
    if (cosine >= 0.25f && aip->target_age >= 1.0f && !(aip->flags & AI_FLAG_SEEKING_LOCK)) {
        vec3d gun;
        ai_gun_position(&gun, objp);
        vec3d led;
        turret_predict_target_position(&led, &gun, objp, &a, &enemy->phys_info.vel,
                                       ai_current_primary_speed(&shipp->weapons), aip->enemy_in_sight_time);
        a = led;
    }
    // Direction and cosine are taken again because the lead may have moved the point; the lock and
    // the fire gates must judge the point the ship really steers for.
    const float d = vec3d_normalized_dir(&dir, &a, &nose);
    cosine = vec3d_dot(&dir, &objp->orient.fvec);
    ai_update_aspect_lock(aip, &dir, d, enemy->radius, frametime);
    *aim = a;
    *dist = d;
    *dot = cosine;
    return true;
}

void ai_start_detour(object *objp, object *big_objp, const vec3d *hit_pos, const vec3d *hit_normal)
{
    (void)hit_pos;
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || !big_objp) {
        return;
    }
    // A first leg still in its waiting time is left alone. The hull guard may call every frame,
    // and without this test each call would move the points along with the ship and restart the
    // wait.
    if ((aip->flags & AI_FLAG_DETOUR_LEG_1) &&
        (aip->detour_start_stamp == 0 || !timestamp_passed(aip->detour_start_stamp))) {
        return;
    }
    vec3d way;
    if (hit_normal) {
        // With a known hull normal the ship backs off along it and the wait is two seconds.
        // Otherwise it goes straight back from its own nose with a wait of half a second, and
        // detour_direction keeps its old value.
        aip->detour_start_stamp = timestamp(2000);
        aip->detour_direction = *hit_normal;
        way = *hit_normal;
    } else {
        aip->detour_start_stamp = timestamp(500);
        way = objp->orient.fvec;
        vec3d_scale(&way, -1.0f);
    }
    aip->flags &= ~AI_FLAG_DETOUR_LEG_2;
    aip->flags |= AI_FLAG_DETOUR_LEG_1;
    aip->detour_point_1 = objp->pos;
    // The first point is 100 away from the ship, and the second is found from that first point,
    // not from the ship: 300 outside the nearest box face. The two legs therefore join up in
    // order.
    vec3d_add_scaled(&aip->detour_point_1, &way, 100.0f);
    box_face_distance(big_objp, &aip->detour_point_1, 300.0f, &aip->detour_point_2);
    aip->last_throttle = 0.0f;
    ai_set_throttle(aip, 0.0f);
}

int ai_maybe_strafe_on_hit(object *objp, int weapon_objnum)
{
    ai_info *aip = ai_record_of_object(objp);
    const ship *shipp = ship_of_object(objp);
    if (!aip || !shipp || weapon_objnum < 0 || weapon_objnum >= MAX_OBJECTS) {
        return 0;
    }
    // Transports are left out even if they carry a big-ship flag, so both the mask and the
    // explicit transport test are needed.
    const uint big_not_transport = SCF_BIG_SHIP & ~SCF_TRANSPORT;
    const ship *target = (aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS)
                             ? ship_of_object(&obj_array[aip->target_obj])
                             : nullptr;
    if (!target || !(ship_get_class_flags(target) & big_not_transport) ||
        (ship_get_class_flags(target) & SCF_TRANSPORT)) {
        return 0;
    }
    if (!(ship_get_class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER))) {
        return 0;
    }
    object *weapon = &obj_array[weapon_objnum];
    if (!ref_alive(weapon->parent, weapon->parent_sig)) {
        return 0;
    }
    const int shooter_objnum = weapon->parent;
    const ship *shooter = ship_of_object(&obj_array[shooter_objnum]);
    if (!shooter) {
        return 0;
    }
    // A hit from another ship counts only if that one is big and no transport; it then becomes the
    // new target. Fire from fighters does not pull the ship away from its big target.
    if (shooter_objnum != aip->target_obj) {
        const uint sf = ship_get_class_flags(shooter);
        if (!(sf & big_not_transport) || (sf & SCF_TRANSPORT)) {
            return 0;
        }
        ai_set_target(aip, shooter_objnum);
    }
    // This must follow the change of target, because the turret is picked for ordinary weapons
    // only if its ship is the current target.
    ai_maybe_target_turret(objp, weapon);
    aip->resume_mode = aip->mode;
    start_strafe(aip, STRAFE_SUB_DASH);
    return 1;
}

void ai_maybe_target_turret(object *objp, object *weapon_objp)
{
    ai_info *aip = ai_record_of_object(objp);
    if (!aip || !weapon_objp || weapon_objp->type != OBJ_WEAPON || weapon_objp->instance < 0 ||
        weapon_objp->instance >= MAX_WEAPONS) {
        return;
    }
    // Courage less 15 is the chance in percent: 60 gives 45 percent, and 15 or below leaves
    // practically none.
    if (100.0f * rand_float01() > aip->courage - 15.0f) {
        return;
    }
    const weapon_instance *wp = &Weapons[weapon_objp->instance];
    if (aip->target_subsys || !wp->turret_subsys) {
        return;
    }
    const ai_profile *p = Mission_info.ai_profile;
    const weapon_class_info *wc = wclass(wp->weapon_info_index);
    if (p && (p->flags & AIPF_BIG_SHIPS_CAN_ATTACK_BEAM_TURRETS_ON_UNTARGETED_SHIPS) && wc && (wc->flags & WCF_BEAM)) {
        // A beam turret may be picked even on a ship that is not the target when the profile
        // allows it, but only one time in four. At courage 60 the two draws together give about 11
        // percent. The return keeps a failed draw from falling through to the ordinary rule.
        if (100.0f * rand_float01() < 25.0f) {
            ai_set_targeted_subsystem(aip, wp->turret_subsys, weapon_objp->parent);
        }
        return;
    }
    if (ref_alive(weapon_objp->parent, weapon_objp->parent_sig) && ship_of_object(&obj_array[weapon_objp->parent]) &&
        weapon_objp->parent == aip->target_obj) {
        ai_set_targeted_subsystem(aip, wp->turret_subsys, weapon_objp->parent);
    }
}

void ai_big_ship_mode(object *, float) {}

// -------------------------------------------------------------- broadside

void ai_broadside_circle_point(vec3d *out, const object *objp, const vec3d *target, float k)
{
    vec3d u, w, e;
    vec3d_normalized_dir(&u, target, &objp->pos);
    vec3d_cross(&w, &u, &objp->orient.fvec);
    // The double cross product leaves a vector at right angles to the line of sight, in the plane
    // that also holds the ship's nose. It vanishes when the nose points along that line, so a side
    // has to be given then.
    vec3d_cross(&e, &u, &w);
    if (vec3d_mag_squared(&e) < 1e-8f) {
        // Flying straight at the point: pass it on the right.
        e = objp->orient.rvec;
    } else {
        vec3d_normalize_quiet(&e);
    }
    *out = *target;
    vec3d_add_scaled(out, &u, -k);
    // The sign test puts the point on the side the nose already leans to, so the ship does not
    // swing across. With the target at (0, 0, 1000), the ship at the origin facing +x and k 300,
    // the goal is (300, 0, 700): short of the target and beside it.
    vec3d_add_scaled(out, &e, vec3d_dot(&objp->orient.fvec, &e) > 0.0f ? k : -k);
}

void ai_broadside_lateral(const object *objp, const object *other, vec3d *n, float *wanted, float *current)
{
    const ship *shipp = ship_of_object(objp);
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    float h = 0.0f;
    if (pm) {
        // The widest reach of the model across its nose, up, down or sideways. A reach of 150 asks
        // for 2 * 150 + 1000 = 1300 between the ship and the other's axis; with no model, 1000
        // remains.
        h = std::fmax(std::fmax(pm->box_max.x, pm->box_max.y), std::fmax(-pm->box_min.x, -pm->box_min.y));
    }
    *wanted = 2.0f * h + 1000.0f;
    vec3d v;
    vec3d_sub(&v, &objp->pos, &other->pos);
    *n = v;
    // Removing the part along the other's nose leaves the offset from its axis to the ship. It is
    // not normalized: its length is the current spacing, and callers divide by that.
    vec3d_add_scaled(n, &other->orient.fvec, -vec3d_dot(&v, &other->orient.fvec));
    *current = vec3d_mag_quick(n);
}

void ai_broadside_parallel_point(vec3d *out, const object *objp, const object *other, float *throttle)
{
    const float h = vec3d_dot(&objp->orient.fvec, &other->orient.fvec);
    vec3d n;
    float wanted, current;
    ai_broadside_lateral(objp, other, &n, &wanted, &current);
    *out = other->pos;
    // The goal runs 2000 along the other's axis, forward or backward by the ship's present
    // heading, so the ship is not made to turn round. It stays far ahead, which keeps the course
    // parallel instead of closing on a point.
    vec3d_add_scaled(out, &other->orient.fvec, h >= 0.0f ? 2000.0f : -2000.0f);
    if (current > 0.001f) {
        vec3d_add_scaled(out, &n, wanted / current);
    } else {
        // Right on its axis: come alongside on its right.
        vec3d_add_scaled(out, &other->orient.rvec, wanted);
    }
    vec3d diff;
    vec3d_sub(&diff, &other->pos, &objp->pos);
    float a = vec3d_dot(&diff, &other->orient.fvec);
    // Flipped for opposite headings, so that a is positive whenever the other is still ahead in
    // the direction this ship flies.
    if (h < 0.0f) {
        a = -a;
    }
    const ship_class_info *sip = ai_ship_class_of(ship_of_object(objp));
    const float top = sip ? sip->max_velocity.z : 0.0f;
    const float k = top != 0.0f ? vec3d_dot(&other->phys_info.vel, &other->orient.fvec) / top : 0.0f;
    const float radius = objp->radius > 0.0f ? objp->radius : 1.0f;
    // Throttle k matches the other's speed, adjusted by how far the ship is off station. With k
    // 0.4 and radius 500, being 250 behind gives 0.7 and 250 ahead gives 0.2. A full radius behind
    // reaches 1, a full radius ahead reaches 0.
    if (a <= 0.0f) {
        *throttle = std::fmax(0.0f, k + (k / radius) * a);
    } else {
        *throttle = k + ((1.0f - k) / radius) * a;
    }
}

void ai_broadside_chase(object *objp, object *enemy, float frametime)
{
    ai_info *aip = ai_record_of_object(objp);
    const ship_class_info *sip = ai_ship_class_of(ship_of_object(objp));
    const ship *eship = ship_of_object(enemy);
    if (!aip || !sip || !eship) {
        return;
    }
    if (aip->flags & AI_FLAG_KAMIKAZE) {
        ai_turn_towards_point(&enemy->pos, objp, frametime, sip->mean_rotation_time, nullptr, nullptr, 0.0f, 0, nullptr,
                              0);
        ai_set_throttle(aip, 1.0f);
        return;
    }
    // Other code sets plain attack as the common starting submode; here it means the approach, and
    // enter starts its clock.
    if (aip->submode == CHASE_SUB_ATTACK) {
        enter(aip, CHASE_SUB_BROADSIDE_APPROACH);
    }

    vec3d goal = enemy->pos;
    float throttle = 0.0f;
    switch (aip->submode) {
    case CHASE_SUB_BROADSIDE_CIRCLE:
        ai_broadside_circle_point(&goal, objp, &enemy->pos, objp->radius + enemy->radius + 100.0f);
        throttle = 1.0f;
        break;
    case CHASE_SUB_BROADSIDE_PARALLEL:
        ai_broadside_parallel_point(&goal, objp, enemy, &throttle);
        break;
    case CHASE_SUB_BROADSIDE_APPROACH: {
        // The goal is the midpoint, so d is half the separation. Ships 400 apart give d 200 and
        // throttle 0.5, and full throttle holds from 800 apart upwards.
        vec3d_avg(&goal, &objp->pos, &enemy->pos);
        const float d = vec3d_dist(&objp->pos, &goal);
        throttle = d <= 400.0f ? d / 400.0f : 1.0f;
        break;
    }
    default:
        break;
    }
    // Steering uses the submode as it stood at the start of the frame. The changes decided below
    // take effect in the next one.
    ai_turn_towards_point(&goal, objp, frametime, sip->mean_rotation_time, nullptr, nullptr, 0.0f, 0, nullptr, 0);
    ai_set_throttle(aip, throttle);

    const float d = vec3d_dist_quick(&objp->pos, &enemy->pos);
    vec3d v;
    vec3d_sub(&v, &enemy->pos, &objp->pos);
    const float r = objp->radius + enemy->radius;
    const bool moving = vec3d_dot(&enemy->phys_info.vel, &enemy->orient.fvec) > 0.5f;
    // Positive means the enemy lies further along its own nose direction than this ship, so the
    // ship is behind it; zero or less means level or in front.
    const float ahead = vec3d_dot(&v, &enemy->orient.fvec);
    const float heading = vec3d_dot(&enemy->orient.fvec, &objp->orient.fvec);
    switch (aip->submode) {
    case CHASE_SUB_BROADSIDE_CIRCLE: {
        vec3d n;
        float wanted, current;
        ai_broadside_lateral(objp, enemy, &n, &wanted, &current);
        // Circling ends once the ship has 90 percent of the wanted spacing, such as 1170 of 1300,
        // and is also placed to run alongside: behind with the same heading, or, for an enemy that
        // hardly moves, in front and facing the other way.
        if (current > 0.9f * wanted) {
            const bool behind_same_way = ahead > 0.0f && heading > 0.0f;
            const bool ahead_facing = ahead <= 0.0f && heading < 0.0f;
            if (behind_same_way || (!moving && ahead_facing)) {
                enter(aip, CHASE_SUB_BROADSIDE_PARALLEL);
            }
        }
        break;
    }
    case CHASE_SUB_BROADSIDE_PARALLEL:
        // Passing a moving enemy on opposite headings soon opens the gap, so beyond three quarters
        // of the summed radii the ship starts a new approach. Against a stationary enemy it may
        // stay parallel in either direction.
        if (vec3d_dot(&objp->orient.fvec, &enemy->orient.fvec) < 0.0f && moving && d > 0.75f * r) {
            enter(aip, CHASE_SUB_BROADSIDE_APPROACH);
        }
        break;
    case CHASE_SUB_BROADSIDE_APPROACH:
        // With radii adding up to 800 the approach ends at 1200 between centres.
        if (d < 1.25f * r + 200.0f) {
            const ship *shipp = ship_of_object(objp);
            const bool special = Ai_broadside_stop_mission[0] != '\0' && Ai_broadside_stop_ship[0] != '\0' &&
                                 strcasecmp(Current_mission_filename, Ai_broadside_stop_mission) == 0 &&
                                 (strcasecmp(eship->ship_name, Ai_broadside_stop_ship) == 0 ||
                                  strcasecmp(shipp->ship_name, Ai_broadside_stop_ship) == 0);
            if (special) {
                // When the mission matches and either of the two ships bears the name, the
                // approach ends for good: goals are cleared and the mode set to none in place of
                // circling.
                ai_clear_ship_goals(aip);
                aip->mode = AI_MODE_NONE;
            } else {
                enter(aip, CHASE_SUB_BROADSIDE_CIRCLE);
            }
        }
        break;
    default:
        break;
    }
}

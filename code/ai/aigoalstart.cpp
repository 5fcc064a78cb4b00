// Goal starters: each turns a chosen goal into a behaviour by rearranging
// the ship's AI record; the behaviour itself runs in the mode handlers.

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hudlock.h"
#include "io/timer.h"
#include "math/floating.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

// Sets up AI records for attacking subsystems and wings, flying waypoints, holding station,
// guarding, forming up, rearming and ignoring. The starters find the ship's record through one
// shared lookup and return without effect when there is none. Several of them drop a rearm the
// ship is still waiting for and push back the rearm and retarget stamps, so the new behaviour is
// not interrupted at once. References to other objects are mostly stored as an index with a
// signature, because an index alone may come to name a different object. Guarding a ship can turn
// into guarding its wing, and both then use the same offset calculation.
static ai_info *ai_of_object(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

// An object slot can be reused, so an index is trusted only while the slot is occupied and still
// carries the signature stored with it. Negative and too large indices count as no match, which
// lets empty markers below zero be passed in directly.
static bool sig_matches(int objnum, int sig)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE &&
           obj_array[objnum].signature == sig;
}

// The support ship of a ship waiting for rearm, or null.
static object *support_of(const ai_info *aip)
{
    return sig_matches(aip->support_obj, aip->support_sig) ? &obj_array[aip->support_obj] : nullptr;
}

// Does nothing unless the ship is flagged as awaiting rearm. The support ship handed on is null
// when the stored one has gone, so the abort is still reported for a ship whose support was
// destroyed.
static void abort_awaited_rearm(object *self, ai_info *aip)
{
    if (aip->flags & AI_FLAG_AWAITING_REARM) {
        ai_rearm_link_update(self, support_of(aip), REARM_ABORTED);
    }
}

// Needs target_obj to be set beforehand, since the index is looked up on the current target.
// Nothing in the record changes until a subsystem has been found, so a return of 0 leaves the
// earlier subsystem target in place.
int ai_start_attack_subsystem(object *self, int subsys_index)
{
    ai_info *aip = ai_of_object(self);
    if (!aip || aip->target_obj < 0 || aip->target_obj >= MAX_OBJECTS) {
        return 0;
    }
    const int t = aip->target_obj;
    ship *tship = ship_of_object(&obj_array[t]);
    ship_subsys *ss = tship ? ship_get_subsys_by_index(tship, subsys_index, &self->pos) : nullptr;
    if (!ss) {
        return 0;
    }
    aip->prev_target_subsys = aip->target_subsys;
    aip->target_subsys = ss;
    aip->target_subsys_obj = t;
    // Only AI ships switch to a puncture weapon for engines; the player's own weapon choice is
    // left alone.
    if (ss->system_info && ss->system_info->type == SUBSYSTEM_ENGINE && aip != Player_ai) {
        ai_select_primary_weapon(self, &obj_array[t], WCF_PUNCTURE);
        ship_animate_primary_banks(ship_of_object(self));
    }
    if (aip == Player_ai) {
        hud_lock_reset(0.5f);
    }
    // Attacking it ends any ignore of it.
    if (aip->ignore_obj == t) {
        aip->ignore_obj = AI_IGNORE_EMPTY;
    } else {
        bool found = false;
        for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
            // Stale entries are emptied before the comparison below, so a reused object index
            // cannot pass for an ignore of the present target. The loop stops at the match, so
            // entries after it are not checked here.
            if (aip->ignore_list_obj[i] != AI_IGNORE_EMPTY &&
                !sig_matches(aip->ignore_list_obj[i], aip->ignore_list_sig[i])) {
                aip->ignore_list_obj[i] = AI_IGNORE_EMPTY;
            }
            if (aip->ignore_list_obj[i] == t) {
                aip->ignore_list_obj[i] = AI_IGNORE_EMPTY;
                found = true;
                break;
            }
        }
        // Reached when the target was in neither form of ignore: a plain ignore whose object has
        // gone is then dropped as well.
        if (!found && aip->ignore_obj != AI_IGNORE_EMPTY && !sig_matches(aip->ignore_obj, aip->ignore_sig)) {
            aip->ignore_obj = AI_IGNORE_EMPTY;
        }
    }
    abort_awaited_rearm(self, aip);
    aip->rearm_check_stamp = timestamp(60000);
    aip->retarget_stamp = timestamp(12000);
    return 1;
}

void ai_start_waypoints(object *self, int waypoint_list, int repeat)
{
    ai_info *aip = ai_of_object(self);
    if (!aip) {
        return;
    }
    // Ordering the list already being flown must not restart it: the ship keeps its
    // waypoint_index, and the repeat argument is not applied in this case.
    if (aip->mode == AI_MODE_WAYPOINTS && aip->waypoint_list == waypoint_list) {
        return;
    }
    aip->flags = (aip->flags & ~AI_FLAG_OBJECT_FORMATION) | AI_FLAG_WING_FORMATION;
    aip->waypoint_list = waypoint_list;
    aip->waypoint_index = 0;
    aip->waypoint_repeat = repeat;
    aip->mode = AI_MODE_WAYPOINTS;
}

void ai_start_fly_to_ship(object *self, int shipnum)
{
    ai_info *aip = ai_of_object(self);
    if (!aip || shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
        return;
    }
    aip->flags = (aip->flags & ~AI_FLAG_OBJECT_FORMATION) | AI_FLAG_WING_FORMATION;
    aip->mode = AI_MODE_FLY_TO_SHIP;
    aip->submode_start = mission_time;
    aip->target_obj = Ships[shipnum].objnum;
}

void ai_start_stay_still(object *self, const vec3d *point)
{
    ai_info *aip = ai_of_object(self);
    if (!aip) {
        return;
    }
    aip->mode = AI_MODE_STILL;
    if (point) {
        aip->station_point = *point;
    } else {
        // The station is a fixed world point taken once, so it does not move along when the ship
        // later drifts or turns.
        vec3d_scale_add(&aip->station_point, &self->pos, &self->orient.fvec, 100.0f);
    }
}

void ai_start_stay_near(object *self, object *target, float range)
{
    ai_info *aip = ai_of_object(self);
    if (!aip || !target) {
        return;
    }
    aip->mode = AI_MODE_STAY_NEAR;
    aip->submode = -1;
    aip->submode_start = mission_time;
    aip->stay_near_range = range;
    aip->goal_obj = OBJ_INDEX(target);
    aip->goal_sig = target->signature;
}

void ai_start_keep_safe_distance(object *self)
{
    ai_info *aip = ai_of_object(self);
    if (!aip) {
        return;
    }
    aip->mode = AI_MODE_SAFETY;
    aip->submode = SAFETY_SUB_PICK_SPOT;
    aip->submode_start = mission_time;
}

// The offset is a world-space vector from the guarded ship to the guard's station and is not
// turned into the guarded ship's frame. It keeps the side on which the guard already is, at a
// distance that depends on both radii.
void ai_compute_guard_offset(object *self, object *guarded)
{
    ai_info *aip = ai_of_object(self);
    if (!aip || !guarded) {
        return;
    }
    if (guarded == self) {
        vec3d_rand_unit(&aip->guard_offset);
        vec3d_normalize_quiet(&aip->guard_offset);
        vec3d_scale(&aip->guard_offset, 100.0f);
        return;
    }
    // Radii of 20 and 10 give 30 x 5 + 50 = 200. Radii of 100 and 10 would give 600, which is over
    // 300, so the distance becomes 100 x 1.25 = 125 instead.
    float d = (guarded->radius + self->radius) * 5.0f + 50.0f;
    if (d > 300.0f) {
        d = guarded->radius * 1.25f;
    }
    vec3d v;
    vec3d_sub(&v, &self->pos, &guarded->pos);
    const float len = vec3d_mag(&v);
    // From beyond three times the guard distance the direction is bent by a random vector of half
    // its length, at most about 30 degrees. The sum has a length of at least 0.5, so it cannot
    // vanish before it is normalised.
    if (len > 3.0f * d) {
        vec3d r;
        vec3d_rand_unit(&r);
        vec3d_normalize_quiet(&r);
        vec3d unit = v;
        vec3d_normalize_quiet(&unit);
        vec3d_scale_add(&v, &unit, &r, 0.5f);
        vec3d_scale(&v, len);
    }
    // Two ships at practically the same place give no direction to normalise, so the guard's nose
    // direction is used.
    if (vec3d_mag_squared(&v) < 1e-6f) {
        v = self->orient.fvec;
    }
    vec3d_normalize_quiet(&v);
    vec3d_copy_scale(&aip->guard_offset, &v, d);
}

void ai_start_guard_ship(object *self, object *guarded)
{
    ai_info *aip = ai_of_object(self);
    const ship *gship = ship_of_object(guarded);
    if (!aip || !guarded) {
        return;
    }
    aip->avoid_check_stamp = timestamp(1);
    // A ship of another wing is guarded through its wing, so guard_obj ends up as that wing's
    // first ship and not necessarily the one passed in. Ships without a wing, or in the guard's
    // own wing, are guarded directly.
    if (gship && gship->wingnum != -1 && gship->wingnum != aip->wing_index) {
        ai_start_guard_wing(self, gship->wingnum);
        return;
    }
    aip->guard_obj = OBJ_INDEX(guarded);
    aip->guard_sig = guarded->signature;
    aip->guard_wing = -1;
    aip->mode = AI_MODE_GUARD;
    aip->submode = GUARD_SUB_HOLD;
    aip->submode_start = mission_time;
    ai_compute_guard_offset(self, guarded);
    abort_awaited_rearm(self, aip);
    aip->rearm_check_stamp = timestamp(60000);
    aip->retarget_stamp = timestamp(12000);
}

void ai_start_guard_wing(object *self, int wingnum)
{
    ai_info *aip = ai_of_object(self);
    if (!aip || self == player_obj || wingnum < 0 || wingnum >= MAX_WINGS) {
        return;
    }
    const ship *shipp = ship_of_object(self);
    if (Player_ship && shipp->team == Player_ship->team) {
        aip->avoid_check_stamp = timestamp(0);
    }
    abort_awaited_rearm(self, aip);
    aip->rearm_check_stamp = timestamp(60000);
    aip->retarget_stamp = timestamp(12000);
    const wing_record *wingp = &Wings[wingnum];
    // A wing with no ships present ends guarding altogether, whereas an unusable leader entry, or
    // being the leader oneself, returns below with the old mode and guard fields kept.
    if (wingp->present_count < 1) {
        aip->guard_obj = -1;
        aip->guard_wing = -1;
        aip->mode = AI_MODE_NONE;
        return;
    }
    const int leader = wingp->ships[0];
    if (leader < 0 || leader >= MAX_SHIPS || Ships[leader].objnum < 0) {
        return;
    }
    object *lobj = &obj_array[Ships[leader].objnum];
    if (lobj == self) {
        return;
    }
    aip->guard_wing = wingnum;
    aip->guard_obj = OBJ_INDEX(lobj);
    aip->guard_sig = lobj->signature;
    aip->mode = AI_MODE_GUARD;
    aip->submode = GUARD_SUB_HOLD;
    aip->submode_start = mission_time;
    ai_compute_guard_offset(self, lobj);
}

void ai_start_evade_ship(object *self, object *other)
{
    ai_info *aip = ai_of_object(self);
    if (!aip || !other || other == self) {
        return;
    }
    ai_set_target(aip, OBJ_INDEX(other));
    aip->mode = AI_MODE_EVADE;
}

void ai_start_attack_wing(object *self, int wingnum)
{
    ai_info *aip = ai_of_object(self);
    if (!aip) {
        return;
    }
    aip->enemy_wing_limit = wingnum;
    aip->mode = AI_MODE_CHASE;
    aip->submode = CHASE_SUB_ATTACK;
    aip->submode_start = mission_time;
    // Retargeting is allowed at once by default. Only when the wing has ships present is it put
    // off further down, so an empty or invalid wing leaves the ship in chase mode with its old
    // target but free to pick another.
    aip->retarget_stamp = timestamp(0);
    if (wingnum < 0 || wingnum >= MAX_WINGS) {
        return;
    }
    const wing_record *wingp = &Wings[wingnum];
    const int n = wingp->present_count;
    if (n > 0) {
        // With four ships a draw of 0.6 gives 2.4, hence entry 2. A draw of exactly 1 would give
        // 4, past the last ship, and is turned into entry 0.
        int i = (int)((float)n * rand_float01());
        if (i >= n || i < 0) {
            i = 0;
        }
        const int shipnum = wingp->ships[i];
        if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0) {
            ai_set_target(aip, Ships[shipnum].objnum);
        }
        abort_awaited_rearm(self, aip);
        aip->rearm_check_stamp = timestamp(60000);
        aip->retarget_stamp = timestamp(12000);
    }
}

void ai_start_form_on_wing(object *self, object *leader)
{
    ai_info *aip = ai_of_object(self);
    const ship *shipp = ship_of_object(self);
    if (!aip || !leader) {
        return;
    }
    if (game_is_multiplayer() && self == leader) {
        return;
    }
    // Other classes return before any flag changes, so a wing order given to a big ship leaves its
    // behaviour untouched.
    if (!(Ship_classes[shipp->ship_class].flags & (SCF_FIGHTER | SCF_BOMBER))) {
        return;
    }
    aip->flags = (aip->flags & ~AI_FLAG_WING_FORMATION) | AI_FLAG_OBJECT_FORMATION;
    aip->goal_obj = OBJ_INDEX(leader);
    abort_awaited_rearm(self, aip);
    aip->rearm_check_stamp = timestamp(60000);
    aip->retarget_stamp = timestamp(48000);
}

void ai_start_rearm_dock(object *support, int support_point, object *served, int served_point, int priority)
{
    ai_info *saip = ai_of_object(support);
    ai_info *raip = ai_of_object(served);
    if (!saip || !raip) {
        return;
    }
    saip->goal_obj = OBJ_INDEX(served);
    ai_start_docking(support, support_point, served, served_point, priority, AIS_DOCK_TYPE_DOCK);
    saip->flags |= AI_FLAG_REARMING_OTHER;
    // The served ship keeps index and signature of its support ship; support_of reads this pair
    // when a later order aborts the rearm.
    raip->support_obj = OBJ_INDEX(support);
    raip->support_sig = support->signature;
    ai_rearm_link_update(served, support, REARM_SUPPORT_ASSIGNED);
    raip->support_wait_stamp = timestamp(90000);
}

void ai_start_ignore(object *self, object *other, int priority, int new_list)
{
    (void)priority;
    ai_info *aip = ai_of_object(self);
    if (!aip || !other) {
        return;
    }
    const int other_obj = OBJ_INDEX(other);
    if (!new_list) {
        aip->ignore_obj = other_obj;
        aip->ignore_sig = other->signature;
        aip->flags &= ~AI_FLAG_IGNORE_EXPIRES;
        // The plain form also marks the ignored object itself as protected; entries in the new
        // list set no flag on the object.
        other->flags |= OBJ_FLAG_PROTECTED;
        return;
    }
    // Compact: stale entries go, later ones move up in order.
    int n = 0;
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        const int o = aip->ignore_list_obj[i];
        const int s = aip->ignore_list_sig[i];
        if (o != AI_IGNORE_EMPTY && sig_matches(o, s)) {
            aip->ignore_list_obj[n] = o;
            aip->ignore_list_sig[n] = s;
            n++;
        }
    }
    for (int i = n; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        aip->ignore_list_obj[i] = AI_IGNORE_EMPTY;
        aip->ignore_list_sig[i] = -1;
    }
    // Comparing indices is enough here because the compaction has just removed each entry whose
    // signature no longer matched. A duplicate keeps its place in the list.
    for (int i = 0; i < n; i++) {
        if (aip->ignore_list_obj[i] == other_obj) {
            return;
        }
    }
    // Entries stand in order of arrival, so shifting down by one drops the oldest and frees the
    // last place for the new object.
    if (n == MAX_IGNORE_NEW_OBJECTS) {
        for (int i = 1; i < MAX_IGNORE_NEW_OBJECTS; i++) {
            aip->ignore_list_obj[i - 1] = aip->ignore_list_obj[i];
            aip->ignore_list_sig[i - 1] = aip->ignore_list_sig[i];
        }
        n--;
    }
    aip->ignore_list_obj[n] = other_obj;
    aip->ignore_list_sig[n] = other->signature;
}

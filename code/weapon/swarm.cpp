// Swarm missiles: the weave of each missile, ship and turret volleys.

#include "weapon/swarm.h"

#include "ai/ai.h"
#include "ai/aiturret.h"
#include "globalincs/frameclock.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <cmath>

// Makes swarm missiles weave on their way in and spreads the volleys of ships and turrets over
// several frames. A weave record is claimed by index with swarm_attach, worked by swarm_steer each
// frame and given back with swarm_release. A ship's volley is a counter and a timestamp on the
// ship itself, while a turret's lives in a record that turret_swarm_start fills and
// turret_swarm_volley_frame counts down. That record, the turret's index and the ship's count must
// change together.
swarm_state Swarm_states[MAX_SWARM_MISSILES];
turret_swarm_info Turret_swarm_infos[MAX_TURRET_SWARM_INFO];
int Turret_swarm_prune_stamp = 0;

// Blanks the record only; the turret's index and the ship's count are left to the caller.
static void turret_swarm_free(turret_swarm_info *tsi)
{
    tsi->flags = 0;
    tsi->weapon_class = -1;
    tsi->missiles_left = 0;
    tsi->parent_objnum = -1;
    tsi->parent_sig = -1;
    tsi->target_objnum = -1;
    tsi->target_sig = -1;
    tsi->turret = nullptr;
    tsi->target_subsys = nullptr;
    tsi->next_launch = 0;
}

void swarm_reset_all()
{
    for (swarm_state &s : Swarm_states) {
        s.flags = 0;
        s.next_change = 1;
        s.pattern = -1;
    }
    for (turret_swarm_info &t : Turret_swarm_infos) {
        turret_swarm_free(&t);
    }
    Turret_swarm_prune_stamp = timestamp(SWARM_PRUNE_MS);
}

// Sets just what starts the weave: a next_change of 1 is due at once and a pattern of -1 asks for
// setup, so the first swarm_steer fills in the other fields before using them. Assigning flags
// outright also clears the side bit of the slot's last user.
int swarm_attach()
{
    for (int i = 0; i < MAX_SWARM_MISSILES; i++) {
        swarm_state *s = &Swarm_states[i];
        if (!(s->flags & SWARM_IN_USE)) {
            s->flags = SWARM_IN_USE;
            s->next_change = 1;
            s->pattern = -1;
            s->target_objnum = -1;
            return i;
        }
    }
    return -1;
}

// The owner must forget its index too: the slot can go to another missile at once, and a second
// release would free that missile's record.
void swarm_release(int index)
{
    if (index < 0 || index >= MAX_SWARM_MISSILES) {
        return;
    }
    Swarm_states[index].flags = 0;
}

// The angle by which a course change sets the missile off its aim line: the
// distance flown in one interval sees a sideways shift of 2 under it.
static float swarm_weave_angle(int change_interval, float speed)
{
    // At 400 ms and speed 100 the missile covers 40, so the angle is asin(2/40), about 0.05
    // radians. Below 2 the quotient would pass 1, where asin gives NaN.
    const float d = (float)change_interval * speed / 1000.0f;
    return d >= 2.0f ? std::asin(2.0f / d) : std::asin(1.0f);
}

// A course change picks a new steer_point beside the aim point; in the frames between, the missile
// goes on turning toward the one it has.
void swarm_steer(object *objp, float frame_time)
{
    if (!objp || objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
        return;
    }
    weapon_instance *wp = &Weapons[objp->instance];
    if (wp->swarm_index < 0 || wp->swarm_index >= MAX_SWARM_MISSILES || wp->weapon_info_index < 0) {
        return;
    }
    swarm_state *s = &Swarm_states[wp->swarm_index];
    const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];

    const bool has_target = wp->homing_object && wp->homing_object != &obj_used_list;
    if (has_target) {
        // Kept to notice the loss of the target: the first frame without one still finds a value
        // other than -1 here and restarts the weave once.
        s->target_objnum = OBJ_INDEX(wp->homing_object);
    } else if (s->target_objnum != -1) {
        // The target is gone: weave afresh from here.
        s->next_change = 1;
        s->pattern = -1;
        s->target_objnum = -1;
    }
    const bool homing = has_target && f2fl(mission_time - wp->creation_time) > SWARM_HOMING_AGE;
    // The homing step stores no aim point against a small target: weave
    // about the target itself then, not about the world's origin.
    vec3d homing_pos = wp->homing_pos;
    if (has_target && vec3d_equal(&homing_pos, &vmd_zero_vector)) {
        homing_pos = wp->homing_object->pos;
    }

    if (s->next_change == 0 || !timestamp_passed(s->next_change)) {
        if (homing) {
            // last_dist dates from the last course change. Under 300 the steer point follows the
            // target every frame; farther out the aim point stays frozen until the next change.
            if (s->last_dist < SWARM_STRAIGHT_DIST) {
                s->steer_point = homing_pos;
            } else {
                vec3d_add(&s->steer_point, &s->aim_point, &s->shift);
            }
        }
    } else {
        if (s->pattern == -1) {
            const object *parent = (objp->parent >= 0 && objp->parent < MAX_OBJECTS) ? &obj_array[objp->parent]
                                                                                    : nullptr;
            ship *parent_ship = (parent && parent->type == OBJ_SHIP) ? ship_of_object(parent) : nullptr;
            if (parent_ship) {
                // The ship's counter deals patterns 0, 1, 2, 3 in turn, so a volley fans out.
                // Every fourth missile also starts on the other side: a counter of 3 gives pattern
                // 3, becomes 4 and flips the bit.
                s->pattern = parent_ship->swarm_path_counter % 4;
                parent_ship->swarm_path_counter++;
                if (parent_ship->swarm_path_counter % 4 == 0) {
                    s->flags ^= SWARM_POSITIVE_PATH;
                }
            } else {
                s->pattern = rand_counted() % 4;
            }
            vec3d_scale_add(&s->aim_point, &objp->pos, &objp->orient.fvec, SWARM_FAR_POINT_DIST);
            s->ring_rvec = objp->orient.rvec;
            s->ring_uvec = objp->orient.uvec;
            s->change_counter = 1;
            s->change_interval = (int)(400.0f + 2.0f * 100.0f * (rand_float01() - 0.5f));
            s->shift = {0.0f, 0.0f, 0.0f};
            s->weave_angle = swarm_weave_angle(s->change_interval, objp->phys_info.speed);
        }
        s->next_change = timestamp(s->change_interval);
        // Recentres the weave on the target and takes the missile's present axes and speed.
        // Without homing, the far point and axes from setup stay in force.
        if (homing) {
            s->aim_point = homing_pos;
            s->ring_uvec = objp->orient.uvec;
            s->ring_rvec = objp->orient.rvec;
            s->weave_angle = swarm_weave_angle(s->change_interval, objp->phys_info.speed);
        }
        vec3d to_aim;
        vec3d_sub(&to_aim, &s->aim_point, &objp->pos);
        s->last_dist = vec3d_mag_quick(&to_aim);
        if (s->last_dist < SWARM_STRAIGHT_DIST) {
            s->steer_point = s->aim_point;
        } else {
            // An angle of 0.05 with 1000 left to go gives a shift of about 50. It shrinks with the
            // distance, so the weave tightens as the missile closes in.
            const float r = std::tan(s->weave_angle) * s->last_dist;
            // Changes run in cycles of three: one keeps side and pattern, the next (2 to 3, reset
            // to 0) swaps the side, the third (0 to 1) may move the pattern on. Setup leaves 1, so
            // its own pass makes 2 and alters neither.
            s->change_counter++;
            if (s->change_counter > 2) {
                s->flags ^= SWARM_POSITIVE_PATH;
                s->change_counter = 0;
            }
            if (s->change_counter == 1) {
                s->pattern += rand_counted() % 3;
                if (s->pattern >= 4) {
                    s->pattern = 0;
                }
            }
            const float sr = (s->flags & SWARM_POSITIVE_PATH) ? r : -r;
            switch (s->pattern) {
            case 0:
                vec3d_copy_scale(&s->shift, &s->ring_uvec, sr);
                break;
            case 1:
                vec3d_copy_scale(&s->shift, &s->ring_rvec, sr);
                break;
            // The diagonals add both axes without normalizing, so their shift is about 1.4 times
            // as long: 71 where patterns 0 and 1 give 50.
            case 2: {
                vec3d both;
                vec3d_add(&both, &s->ring_rvec, &s->ring_uvec);
                vec3d_copy_scale(&s->shift, &both, sr);
                break;
            }
            default:
                vec3d_copy_scale(&s->shift, &s->ring_rvec, -sr);
                vec3d_scale_add(&s->shift, &s->shift, &s->ring_uvec, sr);
                break;
            }
            vec3d_add(&s->steer_point, &s->aim_point, &s->shift);
        }
    }

    // Taken before the turn and laid along the new nose after it, so steering alters the direction
    // of flight but not the speed.
    const float speed = vec3d_mag(&objp->phys_info.desired_vel);
    ai_turn_towards_point(&s->steer_point, objp, frame_time, wip->turn_time, nullptr, nullptr, 0.0f, 0, nullptr,
                          0);
    vec3d_copy_scale(&objp->phys_info.desired_vel, &objp->orient.fvec, speed);
}

// The class of the ship's current secondary bank when it has flags; -1
// otherwise.
static int current_secondary_class_with(const ship *shipp, uint flags)
{
    const int bank = shipp->weapons.current_secondary_bank;
    if (bank < 0 || bank >= MAX_SHIP_SECONDARY_BANKS) {
        return -1;
    }
    const int cls = shipp->weapons.secondary_bank_weapons[bank];
    if (cls < 0 || cls >= Num_weapon_types || !(Weapon_classes[cls].flags & flags)) {
        return -1;
    }
    return cls;
}

void ship_swarm_volley_frame(int shipnum)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->swarm_missiles_left <= 0) {
        return;
    }
    // Looked up afresh each frame, so after a switch to another swarm bank the volley goes on with
    // that bank's class and wait.
    const int cls = current_secondary_class_with(shipp, WCF_SWARM);
    if (cls < 0) {
        // Switched away from the swarm bank: the rest of the volley is dropped.
        shipp->swarm_missiles_left = 0;
        return;
    }
    if (!timestamp_passed(shipp->swarm_next_fire)) {
        return;
    }
    shipp->swarm_next_fire = timestamp(Weapon_classes[cls].swarm_wait);
    ship_fire_secondary_weapon(&obj_array[shipp->objnum], 1);
    // Counted down whatever the launch call did, so a failed launch still uses up its place and
    // the volley ends.
    shipp->swarm_missiles_left--;
}

// Frees the turret's volley record and updates the ship's count.
static void turret_swarm_release(ship *shipp, ship_subsys *turret, turret_swarm_info *tsi)
{
    shipp->turret_swarm_count--;
    tsi->flags = 0;
    turret->turret_swarm_index = -1;
}

void turret_swarm_volley_frame(int shipnum)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->turret_swarm_count <= 0) {
        return;
    }
    const object *objp = &obj_array[shipp->objnum];
    for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
        if (ss->turret_swarm_index < 0 || ss->turret_swarm_index >= MAX_TURRET_SWARM_INFO) {
            continue;
        }
        turret_swarm_info *tsi = &Turret_swarm_infos[ss->turret_swarm_index];
        if (tsi->parent_sig != objp->signature) {
            Warning("Found turret swarm info on ship: %s with turret: %s, but signature does not match.",
                           shipp->ship_name, ss->system_info ? ss->system_info->subobj_name : "");
            turret_swarm_release(shipp, ss, tsi);
            continue;
        }
        if (tsi->next_launch == 0 || !timestamp_passed(tsi->next_launch)) {
            continue;
        }
        if (tsi->target_objnum >= 0 &&
            (tsi->target_objnum >= MAX_OBJECTS || obj_array[tsi->target_objnum].signature != tsi->target_sig)) {
            // The target died: the rest leave without one (nor its subsystem).
            tsi->target_objnum = -1;
            tsi->target_subsys = nullptr;
        }
        // A destroyed turret fires nothing, but the countdown below still runs and releases its
        // record.
        if (ss->current_hits > 0.0f) {
            turret_swarm_fire_one(shipp->objnum, ss, tsi->weapon_class, tsi->target_objnum, tsi->target_subsys);
        }
        const int wait = Weapon_classes[tsi->weapon_class].swarm_wait;
        tsi->next_launch = timestamp(wait);
        tsi->missiles_left--;
        if (tsi->missiles_left > 0) {
            continue;
        }
        if (ss->turret_anim_state == 2) {
            ss->turret_anim_timer = timestamp(3 * wait);
        }
        turret_swarm_release(shipp, ss, tsi);
    }
}

// The new record is claimed before the turret's old one is freed, so with a full table the old
// volley simply runs on. Otherwise the old volley's remaining missiles are dropped.
void turret_swarm_start(int parent_objnum, ship_subsys *turret, int weapon_class)
{
    if (!turret || parent_objnum < 0 || parent_objnum >= MAX_OBJECTS || turret->turret_enemy_objnum < 0 ||
        turret->turret_enemy_objnum >= MAX_OBJECTS || weapon_class < 0 || weapon_class >= Num_weapon_types) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[weapon_class];
    // A count of 0 must not get through: the volley loop fires before it counts down and would
    // still launch one missile.
    if (!(wip->flags & WCF_SWARM) || wip->swarm_count <= 0) {
        return;
    }
    ship *shipp = ship_of_object(&obj_array[parent_objnum]);
    if (!shipp) {
        return;
    }
    int index = -1;
    for (int i = 0; i < MAX_TURRET_SWARM_INFO; i++) {
        if (!(Turret_swarm_infos[i].flags & SWARM_IN_USE)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        return;
    }
    turret_swarm_info *tsi = &Turret_swarm_infos[index];
    tsi->flags = SWARM_IN_USE;
    // The ship's count drops here and rises again below, so replacing a volley leaves it as it
    // was.
    if (turret->turret_swarm_index >= 0 && turret->turret_swarm_index < MAX_TURRET_SWARM_INFO) {
        turret_swarm_free(&Turret_swarm_infos[turret->turret_swarm_index]);
        turret->turret_swarm_index = -1;
        shipp->turret_swarm_count--;
    }
    turret->turret_swarm_index = index;
    shipp->turret_swarm_count++;

    tsi->weapon_class = weapon_class;
    tsi->missiles_left = wip->swarm_count;
    tsi->parent_objnum = parent_objnum;
    tsi->parent_sig = obj_array[parent_objnum].signature;
    tsi->target_objnum = turret->turret_enemy_objnum;
    tsi->target_sig = obj_array[turret->turret_enemy_objnum].signature;
    tsi->turret = turret;
    tsi->target_subsys = turret->turret_enemy_subsys;
    // Due at the next volley frame; with 0 the loop would skip the record for good.
    tsi->next_launch = 1;
}

void turret_swarm_prune()
{
    if (Turret_swarm_prune_stamp == 0 || !timestamp_passed(Turret_swarm_prune_stamp)) {
        return;
    }
    Turret_swarm_prune_stamp = timestamp(SWARM_PRUNE_MS);
    for (turret_swarm_info &t : Turret_swarm_infos) {
        if (!(t.flags & SWARM_IN_USE)) {
            continue;
        }
        // The slot may hold a newer object by now, so the number alone proves nothing; type and
        // signature must match as well.
        const bool alive = t.parent_objnum >= 0 && t.parent_objnum < MAX_OBJECTS &&
                           obj_array[t.parent_objnum].type == OBJ_SHIP &&
                           obj_array[t.parent_objnum].signature == t.parent_sig;
        if (!alive) {
            t.flags = 0;
        }
    }
}

// Fighter bays: choosing the bay path of a ship that launches from or lands
// in a carrier, flying it out (bay emerge) or in (bay depart), and the
// carrier's bay doors, which open while at least one ship uses the bay and
// close when the last one is done.
//
// Bay paths are drawn from inside the bay outwards: a launching ship starts
// on the first vertex and flies the path forwards, a landing ship flies it
// backwards from its last vertex and vanishes at the first.

#include "ai/aidock.h"

#include "ai/ai.h"
#include "ai/ainav.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "model/modelanim.h"
#include "object/object.h"
#include "ship/ship.h"

// Door states of a carrier.
#define BAY_DOORS_CLOSED 0
// Entered only when the door animation reports a finishing time; without one the doors go from
// closed straight to open.
#define BAY_DOORS_OPENING 1
#define BAY_DOORS_OPEN 2

// A launching ship that has been out this long and is this far (fraction of
// the carrier's radius) from the carrier's centre has left the bay.
#define BAY_EMERGE_GIVE_UP_SECONDS 10
// Both limits must be passed together, so a ship that is merely slow inside the bay is not
// released early.
#define BAY_EMERGE_CLEAR_FRACTION 0.75f

namespace {

// Shared by every carrier, as bays are taken in turn.
int Bay_emerge_counter = 0;

// Runs parallel to Ships, with the same index. Go through ship_bay_of to read it, as that is where
// a record left by an earlier ship in the slot is cleared.
ship_bay_info Ship_bays[MAX_SHIPS];
// One bit for each bay list entry, kept by model and not by carrier: carriers of the same model
// share a mask. ai_acquire_depart_path sets a bit and ai_bay_depart clears it on landing.
uint Bay_paths_in_use[MAX_LOADED_MODELS];

void bay_info_clear(ship_bay_info *info, int sig)
{
    *info = ship_bay_info{};
    info->owner_sig = sig;
    // Zero is a valid ship index, so "no carrier" needs -1 after the record has been zeroed.
    info->bay_carrier = -1;
}

// The bay list entries allowed by a mask (0: all) whose paths can be flown,
// in increasing order.
int allowed_bay_paths(const loaded_model *pm, int allowed_mask, int *out)
{
    // out needs room for MAX_MODEL_BAYS entries and receives positions in the bay list, not path
    // numbers. With four usable bays and a mask of binary 1010 it holds 1 and 3, and the result is
    // 2.
    int n = 0;
    if (!pm || !pm->bay_list || !pm->paths) {
        return 0;
    }
    for (int i = 0; i < pm->bay_list->count && i < MAX_MODEL_BAYS; i++) {
        const int path = pm->bay_list->paths[i];
        // At least two points are required because launching takes its direction from the first to
        // the second.
        if (path < 0 || path >= pm->path_count || pm->paths[path].point_count < 2) {
            continue;
        }
        if (allowed_mask == 0 || (allowed_mask & (1 << i))) {
            out[n++] = i;
        }
    }
    return n;
}

ship *carrier_of(int carrier_objnum)
{
    if (carrier_objnum < 0 || carrier_objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return ship_of_object(&obj_array[carrier_objnum]);
}

// The ship becomes a user of the carrier's doors of that bay.
void hold_doors(ship *shipp, ship *carrier, int bay)
{
    // Whatever the ship held before is given back first, so a ship counts at most once among the
    // users, even if it picks a bay twice.
    bay_doors_release(shipp);
    ship_bay_info *info = ship_bay_of(shipp);
    ship_bay_info *cinfo = ship_bay_of(carrier);
    if (!info || !cinfo) {
        return;
    }
    cinfo->bay_doors_users++;
    info->bay_doors_held = 1;
    info->bay_index = (ubyte)bay;
    // Stored as an index into Ships, unlike goal_obj, which is an object number.
    info->bay_carrier = (int)(carrier - Ships);
}

void clear_path(ai_info *aip)
{
    aip->path_first = -1;
    aip->path_current = -1;
    aip->path_count = 0;
}

ship *bay_carrier_ship(const ship *shipp)
{
    const ship_bay_info *info = ship_bay_of(shipp);
    // The last test rejects a slot whose ship has no valid object any more.
    if (!info || info->bay_carrier < 0 || info->bay_carrier >= MAX_SHIPS ||
        !ship_bay_of(&Ships[info->bay_carrier])) {
        return nullptr;
    }
    return &Ships[info->bay_carrier];
}

int bay_index_of(const ship *shipp)
{
    const ship_bay_info *info = ship_bay_of(shipp);
    return info ? info->bay_index : 0;
}

int door_state(const ship *carrier)
{
    const ship_bay_info *info = ship_bay_of(carrier);
    return info ? info->bay_doors_state : BAY_DOORS_CLOSED;
}

// One frame along the bay path; true when its last point was reached (the
// path follower turns round at the end of a run).
bool follow_bay_path(object *objp, ai_info *aip, float frametime)
{
    // Has to be read before the follower runs, since the change of sign during that call is the
    // only sign that the end was reached.
    const int step_before = aip->path_step;
    ai_path_follow(objp, frametime);
    return aip->path_first >= 0 && step_before > 0 && aip->path_step < 0;
}

}  // namespace

// Must run before a level's first bay use: counts, masks and the bay rotation would otherwise
// carry over from the level before.
void ai_bay_level_init()
{
    Bay_emerge_counter = 0;
    for (ship_bay_info &info : Ship_bays) {
        bay_info_clear(&info, 0);
    }
    for (uint &mask : Bay_paths_in_use) {
        mask = 0;
    }
}

// Returns null for a pointer outside Ships or a ship without a valid object. The bounds are tested
// first because the index comes from pointer arithmetic.
ship_bay_info *ship_bay_of(const ship *shipp)
{
    if (!shipp || shipp < Ships || shipp >= Ships + MAX_SHIPS || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    ship_bay_info *info = &Ship_bays[shipp - Ships];
    const int sig = obj_array[shipp->objnum].signature;
    // Ship slots are reused, and a differing signature shows that the record belongs to an earlier
    // ship. It is wiped at first access, so no separate clearing is needed when a ship is created.
    if (info->owner_sig != sig) {
        bay_info_clear(info, sig);
    }
    return info;
}

uint bay_paths_in_use(int model_num)
{
    // The remainder must be taken the same way wherever the mask is set, cleared or read, or a bit
    // would land in another model's entry.
    return model_num >= 0 ? Bay_paths_in_use[model_num % MAX_LOADED_MODELS] : 0;
}

// ------------------------------------------------------------------ doors

void bay_doors_update(ship *carrier, int bay_index)
{
    // Moves the doors on by what has happened since the last call, so someone must keep calling it
    // while they are opening; the bay flight functions do so each frame. Calling it again with
    // nothing changed has no effect.
    ship_bay_info *info = ship_bay_of(carrier);
    if (!info) {
        return;
    }
    if (info->bay_doors_state == BAY_DOORS_CLOSED && info->bay_doors_users > 0) {
        if (model_anim_trigger(carrier, ANIM_TRIGGER_DOOR, bay_index, 1)) {
            const int ready = model_anim_longest_time(carrier, ANIM_TRIGGER_DOOR, bay_index);
            info->bay_doors_ready_stamp = ready;
            // Animations that report no end are open at once.
            info->bay_doors_state = ready != 0 ? BAY_DOORS_OPENING : BAY_DOORS_OPEN;
        } else {
            // A carrier without a door animation for this bay counts as open at once, so ships do
            // not wait for a movement that will not come.
            info->bay_doors_state = BAY_DOORS_OPEN;
        }
    }
    // Only fully open doors are closed. If the last user goes while they are still opening, they
    // first reach the open state, and a later call closes them.
    if (info->bay_doors_state == BAY_DOORS_OPEN && info->bay_doors_users < 1) {
        model_anim_trigger(carrier, ANIM_TRIGGER_DOOR, bay_index, -1);
        info->bay_doors_state = BAY_DOORS_CLOSED;
    } else if (info->bay_doors_state == BAY_DOORS_OPENING && timestamp_is_set(info->bay_doors_ready_stamp) &&
               timestamp_passed(info->bay_doors_ready_stamp)) {
        info->bay_doors_state = BAY_DOORS_OPEN;
    }
}

// Can be called repeatedly and for ships that hold nothing: the held flag lets only the first call
// lower the carrier's count.
void bay_doors_release(ship *shipp)
{
    ship_bay_info *info = ship_bay_of(shipp);
    if (!info || !info->bay_doors_held) {
        return;
    }
    info->bay_doors_held = 0;
    ship *carrier = bay_carrier_ship(shipp);
    ship_bay_info *cinfo = ship_bay_of(carrier);
    if (carrier && cinfo) {
        if (cinfo->bay_doors_users > 0) {
            cinfo->bay_doors_users--;
        }
        // Updating here lets the departure of the last user start the closing at once, without
        // waiting for another ship to call.
        bay_doors_update(carrier, info->bay_index);
    }
}

// ------------------------------------------------------------------ path choice

int ai_acquire_emerge_path(object *objp, int carrier_objnum, int allowed_mask, vec3d *first_point,
                           vec3d *first_dir)
{
    // Returns the bay list index, or -1 with nothing changed when carrier, ship or usable bay is
    // lacking. The ship is not moved: the caller gets the start point and direction in world space
    // and has to place it.
    ship *carrier = carrier_of(carrier_objnum);
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!carrier || !shipp || !aip) {
        return -1;
    }
    const loaded_model *pm = model_get_polymodel(carrier->model_num);
    int allowed[MAX_MODEL_BAYS];
    const int n = allowed_bay_paths(pm, allowed_mask, allowed);
    if (n == 0) {
        return -1;
    }
    // Takes the allowed bays in turn. With a counter of 5 and three allowed bays the third is
    // used, and the next launch gets the first.
    const int bay = allowed[Bay_emerge_counter % n];
    Bay_emerge_counter++;
    hold_doors(shipp, carrier, bay);

    const int path_num = pm->bay_list->paths[bay];
    const model_path_info *path = &pm->paths[path_num];
    object *cobj = &obj_array[carrier_objnum];
    vec3d p0, p1;
    vec3d_unrotate(&p0, &path->points[0].position, &cobj->orient);
    vec3d_add_to(&p0, &cobj->pos);
    vec3d_unrotate(&p1, &path->points[1].position, &cobj->orient);
    vec3d_add_to(&p1, &cobj->pos);
    if (first_point) {
        *first_point = p0;
    }
    if (first_dir) {
        vec3d_normalized_dir(first_dir, &p1, &p0);
    }
    // The path starts where the ship is put, so it needs no detour.
    const vec3d pos = objp->pos;
    // The path builder works from the object's position, so the ship is put on the first vertex
    // for that one call and then set back.
    objp->pos = p0;
    ai_build_path(objp, cobj, path_num, 0);
    objp->pos = pos;
    aip->submode_parm = bay;
    aip->goal_obj = carrier_objnum;
    // The signature is kept with the object number so that ai_bay_emerge can tell the carrier from
    // a newer object in the same slot.
    aip->goal_sig = cobj->signature;
    aip->mode = AI_MODE_BAY_EMERGE;
    aip->submode_start = mission_time;
    // Any motion left from before would carry the ship off the path while it waits for the doors.
    objp->phys_info.vel = vmd_zero_vector;
    objp->phys_info.desired_vel = vmd_zero_vector;
    objp->phys_info.rotvel = vmd_zero_vector;
    objp->phys_info.desired_rotvel = vmd_zero_vector;
    return bay;
}

// Returns 0 on success, not the bay as the launching counterpart does, and -1 on failure. The
// chosen bay is left in submode_parm.
int ai_acquire_depart_path(object *objp, int carrier_objnum, int allowed_mask)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return -1;
    }
    // Cleared before anything can fail, so that a failed call leaves no old path to be flown.
    aip->path_first = -1;
    // A negative object number asks for a carrier of the ship's own team.
    if (carrier_objnum < 0) {
        const int carrier_ship = ship_find_team_carrier(shipp->team);
        carrier_objnum = carrier_ship >= 0 ? Ships[carrier_ship].objnum : -1;
    }
    ship *carrier = carrier_of(carrier_objnum);
    if (!carrier) {
        return -1;
    }
    const loaded_model *pm = model_get_polymodel(carrier->model_num);
    int allowed[MAX_MODEL_BAYS];
    const int n = allowed_bay_paths(pm, allowed_mask, allowed);
    if (n == 0) {
        return -1;
    }
    object *cobj = &obj_array[carrier_objnum];
    int best = -1;
    float best_dist = 0.0f;
    bool best_free = false;
    for (int k = 0; k < n; k++) {
        const model_path_info *path = &pm->paths[pm->bay_list->paths[allowed[k]]];
        const bool free_path = !(bay_paths_in_use(carrier->model_num) & (1u << allowed[k]));
        for (int v = 0; v < path->point_count; v++) {
            vec3d world;
            vec3d_unrotate(&world, &path->points[v].position, &cobj->orient);
            vec3d_add_to(&world, &cobj->pos);
            const float d = vec3d_dist_squared(&world, &objp->pos);
            // A free path beats one in use at any distance; among equals the one with the nearest
            // vertex wins. A free path 300 units away is thus preferred to a used one at 100, but
            // used paths are still taken when no other is left.
            const bool better = best < 0 || (free_path && !best_free) || (free_path == best_free && d < best_dist);
            if (better) {
                best = allowed[k];
                best_dist = d;
                best_free = free_path;
            }
        }
    }
    // Marked at the moment of choice, so the next ship looking for a bay sees it as taken while
    // this one is still on its way.
    Bay_paths_in_use[carrier->model_num % MAX_LOADED_MODELS] |= 1u << best;
    hold_doors(shipp, carrier, best);
    const int path_num = pm->bay_list->paths[best];
    ai_build_reverse_path(objp, cobj, path_num, pm->paths[path_num].point_count);
    aip->submode_parm = best;
    aip->flags &= ~AI_FLAG_PATH_FIXED;
    aip->goal_obj = carrier_objnum;
    aip->goal_sig = cobj->signature;
    aip->mode = AI_MODE_BAY_DEPART;
    aip->submode_start = mission_time;
    shipp->flags |= SHIP_DEPART_DOCKBAY;
    return 0;
}

// ------------------------------------------------------------------ flying the bay paths

void ai_bay_emerge(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return;
    }
    // Without a path there is nothing to fly, and the doors must be given back or the carrier
    // would go on counting this ship.
    if (aip->path_first < 0) {
        bay_doors_release(shipp);
        aip->mode = AI_MODE_NONE;
        return;
    }
    // The signature test catches a carrier that is gone and whose object slot now holds something
    // else.
    const bool carrier_alive = aip->goal_obj >= 0 && aip->goal_obj < MAX_OBJECTS &&
                               obj_array[aip->goal_obj].type != OBJ_NONE &&
                               obj_array[aip->goal_obj].signature == aip->goal_sig;
    const ship *goal_ship = carrier_alive ? ship_of_object(&obj_array[aip->goal_obj]) : nullptr;
    if (!goal_ship || (goal_ship->flags & SHIP_DYING)) {
        clear_path(aip);
        aip->mode = AI_MODE_NONE;
        return;
    }
    ship *carrier = bay_carrier_ship(shipp);
    if (carrier) {
        bay_doors_update(carrier, bay_index_of(shipp));
        // The ship waits in place until the doors are fully open; updating them just above is what
        // brings that about.
        if (door_state(carrier) != BAY_DOORS_OPEN) {
            return;
        }
    }
    const bool at_end = follow_bay_path(objp, aip, frametime);
    const object *cobj = &obj_array[aip->goal_obj];
    // submode_start was set when the path was chosen, so time spent waiting for the doors counts
    // towards the ten seconds. For a carrier of radius 400 the ship must also be more than 300
    // units from its centre.
    const bool out_long = mission_time - aip->submode_start > BAY_EMERGE_GIVE_UP_SECONDS * F1_0 &&
                          vec3d_dist_quick(&objp->pos, &cobj->pos) > BAY_EMERGE_CLEAR_FRACTION * cobj->radius;
    // Three ways to finish: clear of the carrier, turned round at the last point, or past it. With
    // path_first 20 and path_count 5 the last point is 24.
    if (out_long || at_end || aip->path_current > aip->path_first + aip->path_count - 1) {
        clear_path(aip);
        aip->mode = AI_MODE_NONE;
        bay_doors_release(shipp);
    }
}

void ai_bay_depart(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return;
    }
    if (aip->path_first < 0) {
        aip->mode = AI_MODE_NONE;
        return;
    }
    // An anchor that is unset or out of range gives -1, which ends the landing below just like a
    // lost carrier.
    const int anchor = (shipp->departure_anchor >= 0 && shipp->departure_anchor < Num_anchor_names)
                           ? ship_find_by_name(Anchor_names[shipp->departure_anchor], 0)
                           : -1;
    const ship *anchor_ship = anchor >= 0 ? &Ships[anchor] : nullptr;
    // The carrier is judged anew on each call: one that is dying, leaving itself or without
    // working bays can no longer take the ship in.
    if (!anchor_ship || (anchor_ship->flags & (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY)) ||
        ship_fighterbays_destroyed(anchor_ship)) {
        aip->mode = AI_MODE_NONE;
        // The flag was set when the path was chosen and is taken back here, as the ship is no
        // longer leaving through a bay.
        shipp->flags &= ~SHIP_DEPART_DOCKBAY;
        return;
    }
    ship *carrier = bay_carrier_ship(shipp);
    if (carrier) {
        bay_doors_update(carrier, bay_index_of(shipp));
        if (door_state(carrier) != BAY_DOORS_OPEN) {
            return;
        }
    }
    // The follower stands first in the condition so that it runs on each frame; the index test
    // only catches a path that has run past its end.
    if (!follow_bay_path(objp, aip, frametime) && aip->path_current < aip->path_first + aip->path_count) {
        return;
    }
    bay_doors_release(shipp);
    if (aip->goal_obj >= 0 && aip->goal_obj < MAX_OBJECTS) {
        const ship *gship = ship_of_object(&obj_array[aip->goal_obj]);
        if (gship && gship->model_num >= 0) {
            // Gives back the bit taken in ai_acquire_depart_path. This must happen while goal_obj
            // and submode_parm still name the carrier's model and the bay; the mask of 31 keeps
            // the shift within the width of a uint.
            Bay_paths_in_use[gship->model_num % MAX_LOADED_MODELS] &= ~(1u << (aip->submode_parm & 31));
        }
    }
    // From here on the ship counts as departed and its object is marked for removal, so this part
    // is reached only after the path has ended.
    objp->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    ship_departed(objp->instance);
    clear_path(aip);
    aip->mode = AI_MODE_NONE;
}

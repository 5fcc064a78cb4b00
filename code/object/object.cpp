// The object table: slots, rings, signatures, creation and deletion, flag
// changes, shields and teams.

#include "object/object.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "debugconsole/console.h"
#include "fireball/fireballs.h"
#include "globalincs/gamemode.h"
#include "globalincs/linklist.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multiteamselect.h"
#include "object/objcollide.h"
#include "object/object_internal.h"
#include "object/objectdock.h"
#include "object/objectsnd.h"
#include "observer/observer.h"
#include "ship/ship.h"
#include "weapon/shockwave.h"
#include "weapon/weapon.h"

// Keeps every game object in a fixed array whose slots move between three rings. obj_create takes
// a slot from the free ring and parks it on the create ring, obj_merge_created_list pairs it for
// collisions and moves it to the used ring, and obj_delete sends it back to the free ring.
// Deletion can happen in the middle of a walk, so running walks are chained from Obj_walks and
// corrected before a slot leaves its ring. The flag changes and the merge share
// OBJ_FLAG_NOT_IN_COLL, which records whether an object still needs its collision pairs. The
// shield, hull and team queries read the tables of the owning subsystem through the object's
// instance.
object obj_array[MAX_OBJECTS];
object obj_free_list;
object obj_used_list;
object obj_create_list;

int obj_count = 0;
// Falls again when the top objects are deleted, unlike obj_highest_ever_index below it, which only
// rises.
int obj_highest_index = 0;
int obj_highest_ever_index = 0;
int obj_peak_count = 0;
int obj_next_signature = OBJ_FIRST_SIGNATURE;
int obj_next_ship_signature = OBJ_FIRST_SHIP_SIGNATURE;
int obj_inited = 0;

object *viewer_obj = nullptr;
object *player_obj = nullptr;
ship *Player_ship = nullptr;

int Collisions_enabled = 1;
int Arc_light = 1;
ubyte obj_weapon_light_groups[OBJ_WEAPON_LIGHT_GROUPS];

// The position in the list must equal the OBJ_ number: "Ghost" stands at index 8 because OBJ_GHOST
// is 8. A new type needs its name at the matching place.
const char *obj_type_names[MAX_OBJECT_TYPES] = {
    "None",  "Ship",     "Weapon",    "Fireball", "Start",    "Waypoint", "Debris",    "Countermeasure",
    "Ghost", "Point",    "Shockwave", "Wing",     "Observer", "Asteroid", "Jump Node", "Beam",
};

CONSOLE_COMMAND(arc_light, "Toggles Arc_light")
{
    console_standard_bool("arc_light", "Arc_light", &Arc_light);
}

CONSOLE_COMMAND(collisions, "Toggles Collisions_enabled")
{
    console_standard_bool("collisions", "Collisions_enabled", &Collisions_enabled);
}

// ------------------------------------------------------------------ walks

// The innermost running walk; each links to the one it interrupted.
static obj_walk *Obj_walks = nullptr;

// The tail is noted now, so objects merged behind it later are left for another walk. On an empty
// ring the head links to itself, which makes the walk done from the start.
void obj_walk_start(obj_walk *walk)
{
    walk->next = obj_used_list.next;
    walk->last = obj_used_list.prev;
    walk->done = walk->next == &obj_used_list;
    walk->outer = Obj_walks;
    Obj_walks = walk;
}

object *obj_walk_next(obj_walk *walk)
{
    if (walk->done || walk->next == &obj_used_list) {
        walk->done = 1;
        return nullptr;
    }
    object *obj = walk->next;
    // Returning the noted tail ends the walk even if the ring has grown since.
    if (obj == walk->last) {
        walk->done = 1;
    }
    // The step is taken before obj is handed out, so the caller may delete obj and still continue.
    walk->next = obj->next;
    return obj;
}

void obj_walk_stop(obj_walk *walk)
{
    // Searches by the address of each link, so the innermost walk and an outer one are unlinked
    // the same way. A walk that is not in the chain leaves the chain unchanged.
    for (obj_walk **link = &Obj_walks; *link; link = &(*link)->outer) {
        if (*link == walk) {
            *link = walk->outer;
            break;
        }
    }
    walk->outer = nullptr;
    walk->done = 1;
}

// Called before obj leaves the used ring: every running walk steps over it.
static void obj_walks_step_over(object *obj)
{
    for (obj_walk *walk = Obj_walks; walk; walk = walk->outer) {
        if (walk->done) {
            continue;
        }
        // With A, B, C on the ring and B next, deleting C moves last back to B. Deleting B after
        // that finds next and last equal, so the walk is done. Without the move back, the walk
        // would never meet its end mark and would run on into objects merged later.
        if (walk->last == obj) {
            if (walk->next == obj) {
                // It was the only object left to return.
                walk->done = 1;
                continue;
            }
            walk->last = obj->prev;
        }
        // The new next may be the ring head when obj was the tail; obj_walk_next checks for that
        // and ends the walk.
        if (walk->next == obj) {
            walk->next = obj->next;
        }
    }
}

static void obj_ensure_inited()
{
    if (!obj_inited) {
        obj_init();
    }
}

// ------------------------------------------------------------------ table

void obj_init()
{
    // Ships still docked when a level ends own their dock records.
    if (obj_inited) {
        // Must run before the memset below, which wipes the dock_list pointers that lead to these
        // records.
        for (object &o : obj_array) {
            if (o.type != OBJ_NONE) {
                dock_free_instances(&o);
            }
        }
    }
    obj_inited = 1;
    // The rings are rebuilt: no running walk can go on.
    for (obj_walk *walk = Obj_walks; walk; walk = walk->outer) {
        // The walks stay in the chain and are only marked done; their owners still call
        // obj_walk_stop.
        walk->done = 1;
    }
    memset(obj_array, 0, sizeof(obj_array));
    viewer_obj = nullptr;

    ring_init(&obj_free_list);
    ring_init(&obj_used_list);
    ring_init(&obj_create_list);

    for (int i = 0; i < MAX_OBJECTS; i++) {
        object *obj = &obj_array[i];
        obj->type = OBJ_NONE;
        obj->signature = i + 100;
        for (int s = 0; s < MAX_OBJECT_SOUNDS; s++) {
            obj->objsnd_num[s] = -1;
        }
        // Appending in index order makes object 0 the first slot handed out.
        ring_append(&obj_free_list, obj);
    }

    obj_next_signature = OBJ_FIRST_SIGNATURE;
    obj_next_ship_signature = OBJ_FIRST_SHIP_SIGNATURE;
    // obj_peak_count and obj_highest_ever_index are not reset here, so they keep their marks
    // across levels.
    obj_count = 0;
    obj_highest_index = 0;

    obj_pairs_reset();
}

// Takes the next signature of the counter for this type.
static int obj_take_signature(int type)
{
    int sig;
    // The two counters run independently: a ship, a weapon and another ship created in that order
    // on a fresh table get 300000, 1 and 300001.
    if (type == OBJ_SHIP) {
        sig = obj_next_ship_signature++;
        if (obj_next_ship_signature == 0) {
            obj_next_ship_signature = OBJ_FIRST_SHIP_SIGNATURE;
        }
    } else {
        sig = obj_next_signature++;
        if (obj_next_signature == 0) {
            obj_next_signature = OBJ_FIRST_SIGNATURE;
        }
    }
    return sig;
}

int obj_create(int type, int parent, int instance, const matrix *orient, const vec3d *pos, float radius,
               uint flags)
{
    obj_ensure_inited();

    // Reclaiming only flags objects dead. Their slots return when obj_delete runs on them, so this
    // call may still find the free ring empty and return -1.
    if (obj_count >= OBJ_RECLAIM_THRESHOLD) {
        obj_reclaim_slots(OBJ_RECLAIM_THRESHOLD);
    }
    if (obj_count >= MAX_OBJECTS || ring_is_empty(&obj_free_list)) {
        return -1;
    }

    object *obj = ring_first(&obj_free_list);
    // An object has one pair of links, so it must leave the free ring before it joins the create
    // ring.
    ring_remove(obj);
    ring_append(&obj_create_list, obj);
    const int objnum = OBJ_INDEX(obj);

    obj_count++;
    if (obj_count > obj_peak_count) {
        obj_peak_count = obj_count;
    }
    if (objnum > obj_highest_index) {
        obj_highest_index = objnum;
        if (objnum > obj_highest_ever_index) {
            obj_highest_ever_index = objnum;
        }
    }

    obj->signature = obj_take_signature(type);
    obj->type = (sbyte)type;
    obj->instance = instance;
    obj->parent = parent;
    // An object without a valid parent is recorded as its own parent by signature and type, while
    // the parent field keeps the number passed in.
    if (parent < 0 || parent >= MAX_OBJECTS) {
        obj->parent_sig = obj->signature;
        obj->parent_type = obj->type;
    } else {
        obj->parent_sig = obj_array[parent].signature;
        obj->parent_type = obj_array[parent].type;
    }

    // The added flag tells the merge that this object has no collision pairs yet.
    obj->flags = flags | OBJ_FLAG_NOT_IN_COLL;
    if (pos) {
        obj->pos = *pos;
        obj->last_pos = *pos;
    }
    obj->orient = orient ? *orient : vmd_identity_matrix;
    obj->last_orient = obj->orient;
    obj->radius = radius;
    obj->flags &= ~OBJ_FLAG_INVULNERABLE;

    physics_init(&obj->phys_info);
    for (int s = 0; s < MAX_OBJECT_SOUNDS; s++) {
        obj->objsnd_num[s] = -1;
    }
    obj->net_signature = 0;
    obj->num_pairs = 0;
    obj->dock_list = nullptr;
    obj->dead_dock_list = nullptr;
    obj->jnp = nullptr;

    return objnum;
}

// Removes the player ship's node from the list of ship objects.
static void obj_remove_from_ship_list(int objnum)
{
    // Returns right after the unlink, because the loop must not step on from a node that has just
    // left the list.
    for (ship_obj *so : ship_objs()) {
        if (so->objnum == objnum) {
            ship_obj_unlink(so);
            return;
        }
    }
}

// Works in a fixed order: collision pairs, dock links, the type's own record, sounds, and last the
// slot itself. The earlier steps need the object's type, instance and links intact. The player's
// ship, and a ghost while game_mode is 0, return early and keep their slot, signature and place on
// the ring.
void obj_delete(int objnum)
{
    obj_ensure_inited();
    Verify(objnum >= 0 && objnum < MAX_OBJECTS);
    object *obj = &obj_array[objnum];

    obj->flags |= OBJ_FLAG_NOT_IN_COLL;
    if (obj->num_pairs > 0) {
        obj_remove_pairs(obj);
    }

    // Read once so that both switches below act on the same type, whatever the calls between them
    // do to the object.
    const int type = obj->type;
    switch (type) {
    case OBJ_SHIP:
        if (obj == player_obj) {
            // The player's ship stays as a ghost so the view keeps an object.
            obj->type = OBJ_GHOST;
            // With the flag left on, the next move pass would try to delete the new ghost.
            obj->flags &= ~OBJ_FLAG_SHOULD_BE_DEAD;
            obj_remove_from_ship_list(objnum);
            physics_init(&obj->phys_info);
            obj_snd_delete(objnum, -1, nullptr);
            return;
        }
        break;
    case OBJ_GHOST:
        if (game_mode == 0) {
            obj->flags &= ~OBJ_FLAG_SHOULD_BE_DEAD;
            return;
        }
        break;
    case OBJ_WEAPON:
    case OBJ_SHOCKWAVE:
    case OBJ_FIREBALL:
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
    case OBJ_OBSERVER:
    case OBJ_NONE:
    case OBJ_START:
    case OBJ_WAYPOINT:
    case OBJ_POINT:
    case OBJ_JUMP_NODE:
    case OBJ_BEAM:
        break;
    default:
        Error("Unhandled object type %d in obj_delete_all_that_should_be_dead", type);
    }
    // Docked partners are undocked while both records still exist; whatever
    // the bookkeeping leaves linked is released below.
    while (obj->dock_list) {
        object *other = obj->dock_list->docked_objp;
        ai_undock_pair(obj, other);
        // The same partner still at the head means the undocking did not unlink it. Going on would
        // repeat the same call forever, so the loop stops and dock_release_object deals with the
        // rest.
        if (obj->dock_list && obj->dock_list->docked_objp == other) {
            break;
        }
    }
    switch (type) {
    case OBJ_SHIP:
        ship_delete(obj);
        break;
    case OBJ_WEAPON:
        weapon_delete(obj);
        break;
    case OBJ_SHOCKWAVE:
        shockwave_delete(obj);
        break;
    case OBJ_FIREBALL:
        fireball_delete(obj);
        break;
    case OBJ_DEBRIS:
        debris_delete(obj);
        break;
    case OBJ_ASTEROID:
        asteroid_delete(obj);
        break;
    case OBJ_OBSERVER:
        observer_delete(obj);
        break;
    default:
        break;
    }

    obj_snd_delete(objnum, -1, nullptr);
    dock_release_object(obj);

    // Must precede the search for the new highest index below, which recognises a free slot by
    // this type.
    obj->type = OBJ_NONE;
    obj->signature = 0;
    // Has to come before ring_remove, since it reads obj's next and prev to move the walks along.
    obj_walks_step_over(obj);
    ring_remove(obj);
    ring_append(&obj_free_list, obj);
    obj_count--;

    if (objnum == obj_highest_index) {
        // If 7 was the highest and 5 and 6 are already free, the index drops from 7 to 4. It stops
        // at 0 even when slot 0 is free.
        while (obj_highest_index > 0 && obj_array[obj_highest_index].type == OBJ_NONE) {
            obj_highest_index--;
        }
    }
}

// Flags should-be-dead, in list order, the candidates of that type that
// accept, until nothing remains to free.
static void obj_reclaim_pass(const int *candidates, int num_candidates, int *num_to_free, int type,
                             int (*accept)(object *))
{
    for (int i = 0; i < num_candidates && *num_to_free > 0; i++) {
        object *obj = &obj_array[candidates[i]];
        // Skipping flagged objects keeps one that was marked after the list was built from being
        // counted twice.
        if (obj->type == type && !(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD) && accept(obj)) {
            obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
            (*num_to_free)--;
        }
    }
}

static int obj_reclaim_debris_expiring(object *obj)
{
    // The instance is range-checked before it indexes Debris_pieces.
    return obj->instance >= 0 && obj->instance < MAX_DEBRIS_PIECES &&
           (Debris_pieces[obj->instance].flags & DEBRIS_EXPIRE);
}

static int obj_reclaim_any(object *)
{
    return 1;
}

// Counts what is free or about to be, then flags candidates in order of how little they matter:
// expiring debris, perishable fireballs, weapons. Each pass runs only while something remains to
// free. Objects on the create ring count as in use but are not candidates, because only the used
// ring is searched.
void obj_reclaim_slots(int wanted)
{
    int num_free = 0;
    for (object *obj = ring_first(&obj_free_list); obj; obj = ring_next(&obj_free_list, obj)) {
        num_free++;
    }
    // With wanted at 990, 11 free slots mean 989 in use and nothing to do; 10 free slots mean 990
    // and the search goes on.
    if (MAX_OBJECTS - num_free < wanted) {
        return;
    }

    int candidates[MAX_OBJECTS];
    int num_candidates = 0;
    for (object *obj = ring_first(&obj_used_list); obj; obj = ring_next(&obj_used_list, obj)) {
        if ((obj->flags & OBJ_FLAG_SHOULD_BE_DEAD) || obj->type == OBJ_NONE) {
            // An object already flagged dead counts as a free slot, since the next move pass
            // deletes it.
            num_free++;
            if (MAX_OBJECTS - num_free < wanted) {
                return;
            }
            continue;
        }
        if (obj->type == OBJ_WEAPON || obj->type == OBJ_FIREBALL || obj->type == OBJ_DEBRIS) {
            candidates[num_candidates++] = OBJ_INDEX(obj);
        }
    }

    // With wanted at 990, 4 free slots and 2 objects flagged dead, this gives 1000 - 990 - 6 = 4
    // more to flag.
    int num_to_free = MAX_OBJECTS - wanted - num_free;
    if (num_to_free > num_candidates) {
        num_to_free = num_candidates;
    }

    obj_reclaim_pass(candidates, num_candidates, &num_to_free, OBJ_DEBRIS, obj_reclaim_debris_expiring);
    if (num_to_free <= 0) {
        return;
    }
    obj_reclaim_pass(candidates, num_candidates, &num_to_free, OBJ_FIREBALL, fireball_is_perishable);
    if (num_to_free <= 0) {
        return;
    }
    // The collision code gets the first chance to give up weapons, and its count is deducted. What
    // is still needed comes from weapons in ring order, so those merged earliest go first.
    num_to_free -= collide_free_weapon_slots();
    if (num_to_free > 0) {
        obj_reclaim_pass(candidates, num_candidates, &num_to_free, OBJ_WEAPON, obj_reclaim_any);
    }
}

// Pairs obj with every object of the used ring.
static void obj_add_pairs_with_used(object *obj)
{
    for (object *other = ring_first(&obj_used_list); other; other = ring_next(&obj_used_list, other)) {
        obj_add_pairs(obj, other, -1, 0);
    }
}

void obj_merge_created_list()
{
    if (ring_is_empty(&obj_create_list)) {
        return;
    }
    // Each new object is offered to the whole ring: the pair code notes the
    // ring once per merge rather than reading every object again per offer.
    obj_merge_pairs_begin();
    while (object *obj = ring_first(&obj_create_list)) {
        // The object leaves the create ring before it is offered, and joins the used ring only
        // afterwards. It therefore meets the objects merged before it, those of this same merge
        // included, but not itself.
        ring_remove(obj);
        // The flag is already clear on an object that obj_set_flags paired while it waited on the
        // create ring.
        const int pair_it = (obj->flags & OBJ_FLAG_NOT_IN_COLL) != 0;
        obj_merge_pairs_add(obj, pair_it);
        if (pair_it) {
            obj->flags &= ~OBJ_FLAG_NOT_IN_COLL;
        }
        ring_append(&obj_used_list, obj);
    }
    obj_merge_pairs_end();
}

// Whether the server lets a flag change that newly marks an object as a
// possible player ship through.
static int obj_may_become_player(const object *obj)
{
    // The instance is checked before it indexes Ships. After that a ship must belong to a wing and
    // have a name that yields both a team and a slot; a -1 in either refuses it.
    if (obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return 0;
    }
    const ship *shipp = &Ships[obj->instance];
    if (shipp->wingnum < 0) {
        return 0;
    }
    int team = -1;
    int slot = -1;
    teamselect_parse_slot_name(shipp->ship_name, &team, &slot);
    return team != -1 && slot != -1;
}

// Handles three cases: collisions switched off, switched on, or left as they were. The first two
// set OBJ_FLAG_NOT_IN_COLL themselves, so the caller's value for that bit is ignored there.
void obj_set_flags(object *obj, uint new_flags)
{
    if ((obj->flags & OBJ_FLAG_COLLIDES) && !(new_flags & OBJ_FLAG_COLLIDES)) {
        if (obj->num_pairs > 0) {
            obj_remove_pairs(obj);
        }
        // Marking the object as unpaired is what makes a later switch back to colliding add its
        // pairs again.
        obj->flags = new_flags | OBJ_FLAG_NOT_IN_COLL;
        return;
    }

    if (!(obj->flags & OBJ_FLAG_COLLIDES) && (new_flags & OBJ_FLAG_COLLIDES)) {
        // Set before the pairs are added, so the pair code already sees the object as colliding.
        obj->flags |= OBJ_FLAG_COLLIDES;
        if (obj->flags & OBJ_FLAG_NOT_IN_COLL) {
            obj_add_pairs_with_used(obj);
            obj->flags &= ~OBJ_FLAG_NOT_IN_COLL;
        }
        obj->flags = new_flags & ~OBJ_FLAG_NOT_IN_COLL;
        return;
    }

    // Only newly gaining the bit is checked; an object that already has it passes. A refusal drops
    // the whole change, the other bits of new_flags included.
    if (multi_is_server() && (new_flags & OBJ_FLAG_COULD_BE_PLAYER) &&
        !(obj->flags & OBJ_FLAG_COULD_BE_PLAYER) && !obj_may_become_player(obj)) {
        return;
    }
    obj->flags = new_flags;
}

void obj_rebuild_all_pairs()
{
    obj_pairs_reset();
    // Each couple is offered once, the later object of the ring first as its
    // merge did (both orders would make two pairs of one couple, and a weapon
    // could then hit twice in one frame). A beam only pairs as the first
    // object, so a couple with a beam offers the beam first: the rebuild gives
    // it pairs with objects merged after it too.
    for (object *obj = ring_first(&obj_used_list); obj; obj = ring_next(&obj_used_list, obj)) {
        // Stopping at obj offers it only the objects ahead of it. For a ring of A, B, C without
        // beams the offers are B-A, C-A and C-B.
        for (object *other = obj_used_list.next; other != obj; other = other->next) {
            if (other->type == OBJ_BEAM && obj->type != OBJ_BEAM) {
                obj_add_pairs(other, obj, -1, 0);
            } else {
                obj_add_pairs(obj, other, -1, 0);
            }
        }
    }
}

// ------------------------------------------------------------------ shields

float obj_get_max_shield_quad(const object *obj)
{
    const ship *shipp = ship_of_object(obj);
    return shipp ? shipp->ship_max_shield_strength / 4.0f : 0.0f;
}

float obj_get_shield_strength(const object *obj)
{
    if (obj->flags & OBJ_FLAG_NO_SHIELDS) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (int i = 0; i < 4; i++) {
        sum += obj->shield_quadrant[i];
    }
    return sum;
}

// Stores the quarters as given, without clamping to the ship's maximum or looking at
// OBJ_FLAG_NO_SHIELDS.
void obj_set_shield_strength(object *obj, float total)
{
    for (int i = 0; i < 4; i++) {
        obj->shield_quadrant[i] = total / 4.0f;
    }
}

static float obj_clamp_quadrant(float v, float max)
{
    if (v < 0.0f) {
        return 0.0f;
    }
    if (v > max) {
        return max;
    }
    return v;
}

// The plain mode gives each quadrant a quarter of delta and also accepts a negative delta as a
// drain. The smart mode handles gains only.
void obj_add_shield_strength(object *obj, float delta)
{
    const float max = obj_get_max_shield_quad(obj);
    const ai_profile *profile = Mission_info.ai_profile;

    if (!profile || !(profile->flags & AIPF_SMART_SHIELD_MANAGEMENT)) {
        if (delta == 0.0f) {
            return;
        }
        for (int i = 0; i < 4; i++) {
            // What a full quadrant cannot take is lost, not passed on: with a maximum of 100 and a
            // delta of 40, a quadrant at 95 ends at 100 and the others still gain 10 each.
            obj->shield_quadrant[i] = obj_clamp_quadrant(obj->shield_quadrant[i] + delta / 4.0f, max);
        }
        return;
    }

    if (delta <= 0.0f || max <= 0.0f) {
        return;
    }
    // With a maximum of 100, quadrants 50, 80, 100, 100 and a delta of 60, the first is filled to
    // 100 and leaves 10, which raises the second to 90. Every round that does not return fills one
    // quadrant, so the loop ends once all are full.
    while (delta > 0.0f) {
        int weakest = 0;
        for (int i = 1; i < 4; i++) {
            if (obj->shield_quadrant[i] < obj->shield_quadrant[weakest]) {
                weakest = i;
            }
        }
        const float level = obj->shield_quadrant[weakest];
        if (level >= max) {
            return;
        }
        if (level + delta > max) {
            obj->shield_quadrant[weakest] = max;
            delta -= max - level;
        } else {
            obj->shield_quadrant[weakest] = obj_clamp_quadrant(level + delta, max);
            return;
        }
    }
}

float obj_get_shield_fraction(const object *obj)
{
    const ship *shipp = ship_of_object(obj);
    if (!shipp || shipp->ship_max_shield_strength == 0.0f) {
        return 0.0f;
    }
    // A ship flagged OBJ_FLAG_NO_SHIELDS gives 0 here, because the sum is already 0.
    return obj_get_shield_strength(obj) / shipp->ship_max_shield_strength;
}

float obj_get_hull_fraction(const object *obj)
{
    const ship *shipp = ship_of_object(obj);
    if (!shipp || shipp->ship_max_hull_strength == 0.0f || obj->hull_strength < 0.0f) {
        return 0.0f;
    }
    // Not capped at 1: a hull above the ship's maximum gives a larger fraction.
    return obj->hull_strength / shipp->ship_max_hull_strength;
}

// ------------------------------------------------------------------ queries

int obj_team(const object *obj)
{
    switch (obj->type) {
    case OBJ_SHIP:
        if (obj->instance >= 0 && obj->instance < MAX_SHIPS) {
            return Ships[obj->instance].team;
        }
        return -1;
    case OBJ_WEAPON:
        if (obj->instance >= 0 && obj->instance < MAX_WEAPONS) {
            return Weapons[obj->instance].team;
        }
        return -1;
    case OBJ_DEBRIS:
        return debris_team_of(obj);
    case OBJ_ASTEROID:
        // All asteroids share the team of the field, so the instance is not consulted.
        return Asteroid_field.team;
    case OBJ_JUMP_NODE:
        // A jump node has no team of its own and reports that of the local player's ship, or -1
        // while there is none.
        return Player_ship ? Player_ship->team : -1;
    default:
        return -1;
    }
}

int obj_is_docked(const object *obj)
{
    return obj->dock_list != nullptr;
}

int obj_is_dead_docked(const object *obj)
{
    return obj->dead_dock_list != nullptr;
}

void object_set_glide(object *obj, int on)
{
    if (on) {
        obj->phys_info.flags |= PF_GLIDING;
    } else {
        obj->phys_info.flags &= ~PF_GLIDING;
    }
}

/*
 * Helpers shared by the collision pair code and its handlers (not for other
 * modules): typed access to the owner records of the objects in a pair, the
 * player's warp-out stage and the guarded conversion of a delay to a
 * timestamp.
 *
 * Every accessor returns null when the object is not of its type or its
 * instance lies outside the owner's table.
 */
#ifndef OBJECT_COLLIDE_INTERNAL_H
#define OBJECT_COLLIDE_INTERNAL_H

#include "model/model.h"
#include "network/multi.h"
#include "object/objcollide.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

// (Inline: every due pair asks them several times.)
inline ship_class_info *collide_ship_class_of(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return nullptr;
    }
    return &Ship_classes[shipp->ship_class];
}

inline weapon_instance *collide_weapon_of(const object *objp)
{
    if (!objp || objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    return &Weapons[objp->instance];
}

inline weapon_class_info *collide_weapon_class_of(const object *objp)
{
    const weapon_instance *wp = collide_weapon_of(objp);
    if (!wp || wp->weapon_info_index < 0 || wp->weapon_info_index >= MAX_WEAPON_TYPES) {
        return nullptr;
    }
    return &Weapon_classes[wp->weapon_info_index];
}

// The class flags of a ship object; 0 for anything else.
inline uint collide_class_flags(const object *objp)
{
    const ship_class_info *sip = collide_ship_class_of(objp);
    return sip ? sip->flags : 0;
}

// The model of that number when it is loaded with a hull to test (its
// bounding sphere then bounds every hit of a whole-model query); else null.
inline const loaded_model *collide_loaded_model(int model_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || pm->id != model_num || !pm->submodels || pm->submodel_count <= 0 || pm->detail_level_count < 1) {
        return nullptr;
    }
    return pm;
}

// The local player's warp-out stage: 0 none, 1 first stage, 2 and more later.
int collide_player_warpout_stage();
// Whether the weapon's parent object still exists and carries the
// player-ship flag.
int collide_parent_is_player(const object *weapon_obj);

// A timestamp delay_ms from now that never overflows: NaN, infinite or
// non-positive delays give timestamp(0) (at once), huge ones are capped.
int collide_timestamp_ms(float delay_ms);
// The usual rule of the handlers: a delay (ms, margin already taken off)
// above threshold_ms schedules the pair that far ahead (whole milliseconds);
// anything else, NaN included, makes it due at the next pass.
void collide_schedule(obj_pair *pair, float delay_ms, float threshold_ms);

// The broad phase of the pair pass. begin bounds every paired object's
// reach in this frame's narrow tests and finds the ones that overlap; end
// stops its answers (outside a pass every pair may touch).
void collide_broad_begin();
void collide_broad_end();
// Per object slot, the pass (epoch) that bounded it in the grid, that found
// it touching another sphere and that saw a contact move it; the grid's
// answers count while Broad_active is set.
extern unsigned Broad_bounded[MAX_OBJECTS];
extern unsigned Broad_touching[MAX_OBJECTS];
extern unsigned Broad_moved[MAX_OBJECTS];
extern unsigned Broad_epoch;
extern int Broad_active;

// 0 only when the pass's grid shows that a or b touches nothing this frame
// (then no narrow test of the two can hit); 1 otherwise.
inline int collide_broad_may_touch(const object *a, const object *b)
{
    if (!Broad_active) {
        return 1;
    }
    const int na = OBJ_INDEX(a);
    const int nb = OBJ_INDEX(b);
    // Only two spheres in the grid vouch for each other: an object left out
    // of it may reach anything, and a contact may have moved one of them
    // into the other since the grid was built.
    if (Broad_bounded[na] != Broad_epoch || Broad_bounded[nb] != Broad_epoch || Broad_moved[na] == Broad_epoch ||
        Broad_moved[nb] == Broad_epoch) {
        return 1;
    }
    return Broad_touching[na] == Broad_epoch && Broad_touching[nb] == Broad_epoch;
}
// A contact moved the object during the pass: it may touch anything now.
void collide_broad_moved(const object *objp);

// The pair pool. Pair_pool is its first block (PAIR_POOL_START_SIZE
// records); the later blocks of PAIR_POOL_GROW_STEP records are the pair
// code's own.
extern obj_pair *Pair_pool;
extern int Pair_pool_size;    // records in all blocks; 0 while there is no pool
extern obj_pair *Pairs_free;  // head of the free list (last in, first out)
extern obj_pair Pairs_used;   // header: next is the first live pair
extern int Pairs_in_use;
extern sbyte Pair_weapon_marks[PAIR_WEAPON_MARKS];

// Scrape sound handles of the player's and the other ships' contacts; -1
// when none.
extern int Player_collide_scrape_snd;
extern int Other_collide_scrape_snd;

// Hook variables of the weapon scripts: sets name to a handle of the object
// (weapon or ship) and removes it again.
void collide_set_hook_object(const char *name, object *objp);
void collide_remove_hook_var(const char *name);

// Drops one live pair, as a nonzero answer of its handler does (the
// tests' reference pair walks drop pairs this way).
void obj_remove_pair(obj_pair *pair);
// The first pair of the object in live-list order and the one after pair
// among the object's pairs; null at the end.
obj_pair *obj_first_pair(const object *obj);
obj_pair *obj_next_pair(const obj_pair *pair, const object *obj);
// Whether the record belongs to the pool.
int obj_pair_in_pool(const obj_pair *pair);

#endif

/*
 * Collision pairs and their handlers: every couple of objects that could
 * touch is one pair with the handler chosen by the two object types and the
 * time of its next test; once per frame the pair pass runs the handlers of
 * the pairs that are due.
 *
 * Invariants callers rely on:
 * - The sum of all objects' pair counts is twice the pairs in use; every pair
 *   is on exactly one of the free list and the live list.
 * - A handler takes its pair and the frame's step (seconds) and answers 1 to
 *   drop it for good or 0 to keep it, after setting its next check time
 *   (0 = never, 1 = at the next pass).
 * - The pass runs the due pairs in live-list order, as a walk of the list
 *   would, but touches only the pairs that are due: pairs are filed by their
 *   next check time, and each object knows its own pairs. A pair whose
 *   weapon is flagged should-be-dead is not run: it stays due until the
 *   weapon's deletion releases it, so a spent weapon hits nothing more.
 * - What a handler's callees may do during the pass: create objects (they
 *   pair at their merge and are first tested at the next pass), flag objects
 *   dead, switch collisions off or on, and delete any object at once (the
 *   pair's own objects included, as the freeing of weapon slots does). A pair
 *   released during the pass is never run again, and a pair made during the
 *   pass waits for the next one. Resetting the pool (a rebuild) ends the
 *   pass; the handler whose callee did it must not touch its pair again.
 * - A pair's next check time is set by obj_add_pairs and by its handler; the
 *   pass files the pair by it after every call. Anyone else may only push it
 *   later or to never (0).
 * - Pair records never move: the pool grows by adding blocks, so a pointer to
 *   a pair stays valid until the pair is released (generation counts the
 *   releases of a record) or the pool is reset.
 */
#ifndef OBJECT_OBJCOLLIDE_H
#define OBJECT_OBJCOLLIDE_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "object/object.h"

struct model_collision_query;

// ------------------------------------------------------------------ pairs

#define PAIR_POOL_START_SIZE 2500
#define PAIR_POOL_GROW_STEP 1000
// The pool grows when this few free records remain.
#define PAIR_POOL_GROW_MARGIN 20
// Weapon slots marked by collide_free_weapon_slots (the weapon table size).
#define PAIR_WEAPON_MARKS 350

struct obj_pair {
    object *a;  // first object (order fixed by the type table)
    object *b;  // second object
    // Handler, given the frame's step in seconds: nonzero drops the pair.
    int (*check_collision)(obj_pair *pair, float frametime);
    int next_check_time;  // timestamp: 0 never, 1 at once

    // Bookkeeping of the pair code; handlers leave it alone.
    // Counts its filings on the schedule. With the fields above it fills the
    // first 32 bytes, all that a pass reads of a due pair: records start on
    // cache lines, so that is one line per pair.
    unsigned filing;
    obj_pair *next;                 // free list or live list
    obj_pair *prev;                 // live list
    obj_pair *a_next, *a_prev;      // the pairs of a, in live-list order
    obj_pair *b_next, *b_prev;      // the pairs of b, in live-list order
    long long order;                // place in the live list (smaller: nearer the front)
    int generation;                 // counts the releases of this record
};

// Empties the live list and makes a fresh pool of 2500 free records chained
// in index order. A failed allocation leaves no pool (no pairs) until the
// next reset. The growth blocks of the old pool are kept for the new one's
// growth (the next level pairs a battle of like size).
void obj_pairs_reset();
// Frees the pool and the kept growth blocks (program shutdown).
void obj_pairs_free();
// Makes at most one pair of a and b by their types (see the type table in
// objcollide.cpp). check_time -1: due at once, else stored as given;
// add_to_end 0: front of the live list, else after the last live pair.
void obj_add_pairs(object *a, object *b, int check_time, int add_to_end);
// The merge of created objects into the used ring: begin notes what the
// pair table needs of each object in the ring; add(obj, pair_it) pairs obj,
// when pair_it is set, with the noted objects in ring order exactly as
// obj_add_pairs(obj, other, -1, 0) would one by one (the notes only let it
// skip the objects that would give no pair), then notes obj after them;
// end forgets the notes (add outside a begin and end is a merge of its
// own). Between begin and end the noted objects must not change or go (the
// merge only moves new objects into the ring).
void obj_merge_pairs_begin();
void obj_merge_pairs_add(object *obj, int pair_it);
void obj_merge_pairs_end();
// Removes every live pair that names the object; costs what the object owns.
void obj_remove_pairs(object *obj);
// The per-frame pass: runs every due pair's handler in live-list order with
// the frame's step (seconds) and drops the pairs whose handler answers
// nonzero. Nothing with -dis_collisions, nothing when called from inside a
// running pass.
void obj_check_all_collisions(float frametime);

// 1 when the weapon can never hit the other object; otherwise 0, and with a
// pair its next check time is set to the earliest possible meeting.
int weapon_cannot_reach(object *weapon_obj, object *other_obj, obj_pair *pair);
// Deletes weapons to make room in the weapon table, at once; returns how
// many. Reached from inside both object walks (weapon creation, slot
// reclaiming), which stay valid across these deletions.
int collide_free_weapon_slots();

// ------------------------------------------------------------ swept paths

// Whether two spheres moving from p0 to p1 and from q0 to q1 over the same
// interval touch.
int collide_paths_touch(const vec3d *p0, const vec3d *p1, float r1, const vec3d *q0, const vec3d *q1, float r2);

// ------------------------------------------------------------------ contacts

// One contact between a heavy and a light object. Cleared to all-ones bytes
// (then hit_time = largest float) before each use.
struct collision_info {
    object *heavy;
    object *light;
    vec3d heavy_contact_pos;  // heavy's centre at contact, relative to the heavy (zero)
    vec3d light_contact_pos;  // light's centre at contact, relative to the heavy's centre
    vec3d heavy_lever;        // contact point relative to the heavy's centre
    vec3d light_lever;        // contact point relative to the light's centre
    vec3d hit_point;          // contact point relative to the heavy's centre, from the query
    vec3d normal;             // contact normal, out of the heavy
    float hit_time;           // fraction of the swept segment at the contact
    float impulse;
    vec3d light_rel_vel;      // light's centre relative to the heavy
    int rotating_frame;       // measured in the heavy's turning frame
    int hit_submodel;
    int edge_hit;
    int moving_submodel_hit;  // on a rotating submodel tested on its own
    float frametime;          // the frame's step (s) the motions above were made in
};

// Clears the record (all-ones bytes, hit_time = largest float) and sets the
// two objects and the frame's step (seconds).
void collide_info_clear(collision_info *info, object *heavy, object *light, float frametime);
// Copies edge flag, world hit point, hit distance and submodel of a model
// query into the record and sets the moving-submodel flag.
void collide_copy_hit_info(collision_info *info, const model_collision_query *mc, int moving_submodel);
// Computes and applies the impulse of a filled contact, then separates the
// two objects.
void collide_impulse(collision_info *info);
// The model sweep of two ships' contact without its effects: 1 with the
// record's hit and levers filled. The pair's exemptions are judged between
// the heavy and pair_light, which the record's light may be a moved copy of.
int collide_ship_ship_contact(collision_info *info, object *pair_light);
// The contact test of two ships with impulse and kicks; 1 on contact with
// the world contact point in contact_point.
int collide_ship_ship_check(collision_info *info, vec3d *contact_point);
// The contact of a debris piece or an asteroid (the target: its model, and
// one submodel alone or -1 for the whole model) with a ship, the pair record
// holding the heavier and the lighter of the two. The rotating frame of the
// heavy object is dropped when the relative speed in it exceeds
// max_rel_speed (0: never). 1 with the record filled and the world contact
// point in hitpos; 0 without contact.
int collide_target_ship_contact(collision_info *info, vec3d *hitpos, int target_model, int target_submodel,
                                float max_rel_speed);
// Collision sounds at the contact point.
void collide_play_sounds(const vec3d *point, object *ship_objp, object *other_objp, int player_involved);
// Shield quadrant of a world point on the object.
int collide_shield_quadrant_at(const vec3d *world_point, const object *objp);
// A ship touching a planet-named object takes blast damage for the frame's
// step (seconds).
void collide_planet_damage(object *ship_objp, object *planet_objp, float frametime);
// A fast-warping heavy ship pushes a pushable light ship aside.
void collide_warp_push(object *heavy, object *light, float impulse, const vec3d *normal);
// Forgets the collision sound handles (level start).
void collide_sounds_reset();

// Game sounds of collisions (indices into Snds).
#define COLLIDE_SND_PLANET_WARNING 21
#define COLLIDE_SND_HARD_HIT 51
#define COLLIDE_SND_SCRAPE 52
#define COLLIDE_SND_SHIELD 53

// ------------------------------------------------------------------ handlers

int collide_ship_ship_pair(obj_pair *pair, float frametime);
int collide_ship_weapon_pair(obj_pair *pair, float frametime);
int collide_debris_weapon_pair(obj_pair *pair, float frametime);
int collide_asteroid_weapon_pair(obj_pair *pair, float frametime);
int collide_weapon_weapon_pair(obj_pair *pair, float frametime);
int collide_debris_ship_pair(obj_pair *pair, float frametime);
int collide_asteroid_ship_pair(obj_pair *pair, float frametime);

// Plays game sound n in 3-D at pos, heard from the eye; the handle, or -1
// when the sound table has no such sound.
int collide_play_3d_sound(int game_sound, const vec3d *pos);

#endif

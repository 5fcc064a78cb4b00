/*
 * Beam weapons.
 */
#ifndef WEAPON_BEAM_H
#define WEAPON_BEAM_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct obj_pair;
struct object;

// First per-frame beam pass, before the collision pass.
void beam_update_positions();
// Second per-frame beam pass, after the collision pass.
void beam_process_all();

// At program start: empties the beam free and used lists.
void beam_init();

// Level start: every beam record free.
void beam_level_init();

// Level end: empties both beam lists.
void beam_level_end();

// Silences the looping sound of every active beam (screens opened over a
// paused game).
void beam_pause_sounds();
// Restores the looping sounds silenced by beam_pause_sounds.
void beam_unpause_sounds();

// Draws every active beam.
void beam_render_all();

// 1 when the beam can never touch the other object: no pair is made.
int beam_pair_culled(object *beam_obj, object *other_obj);
// Pair handlers of a beam (first) and a ship, weapon, debris piece or
// asteroid: 1 drops the pair, 0 keeps it for the next frame.
int beam_collide_ship(obj_pair *pair);
int beam_collide_weapon(obj_pair *pair);
int beam_collide_debris(obj_pair *pair);
int beam_collide_asteroid(obj_pair *pair);

struct ship_subsys;
struct beam_shot_plan;

// A request to fire a beam; callers zero-fill it first.
struct beam_fire_info {
    int weapon_class;
    object *shooter;
    vec3d local_offset;   // firing point in the shooter's frame
    ship_subsys *turret;  // a fighter passes its built-in turret record
    float accuracy;
    object *target;       // null: none (fighter beams only)
    ship_subsys *target_subsys;
    beam_shot_plan *plan_override;
    bool from_fighter;
    int bank;
};

// Fires a beam; its object number, or -1 when nothing was fired.
int beam_fire(beam_fire_info *fire_info);

struct model_collision_query;

// How many objects the beam on object beam_objnum hit in its last frame; -1
// when the object is no beam.
int beam_last_hit_count(int beam_objnum);
// Hit index of the beam's last frame: 1 with the object hit and the stored
// collision result (its world point among it); 0 for an invalid beam or
// index.
int beam_last_hit(int beam_objnum, int index, int *hit_objnum, const model_collision_query **result);

// The shooter's object number of a beam object while the shooter still
// lives; -1 otherwise (also for an object that is no beam).
int beam_shooter_objnum(const object *beam_obj);
// The beam's weapon class; -1 for an object that is no beam or has no record.
int beam_weapon_class(const object *beam_obj);

#endif

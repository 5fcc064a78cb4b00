/*
 * Flak: per-shell detonation records and the flak explosion animation.
 *
 * There is one record per weapon slot, so a new flak shell always finds a
 * free one; a record is free while its range is negative.
 */
#ifndef WEAPON_FLAK_H
#define WEAPON_FLAK_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct weapon_instance;

struct flak_info {
    vec3d start_pos;  // where the shell started
    float range;      // detonation distance from start_pos; -1 free, 0 not yet set
};

#define MAX_FLAK_INFO 350
#define FLAK_MIN_RANGE 10.0f

// Level start: loads "flk2" when needed and frees every flak record.
void flak_level_init();

// Level end: forgets the "flk2" handle.
void flak_level_end();

// A new flak shell: its object is never drawn, and it takes the first free
// record into flak_index (nothing stored when none is free).
void flak_create(weapon_instance *wp);
// Frees the record (nothing for a bad index).
void flak_delete(int index);

struct object;
struct physics_info;

// Stores where the flak shell started and the distance from there at which
// it detonates; nothing for an object that is no flak shell with a record.
void flak_set_detonation_range(object *weapon_obj, const vec3d *start, float range);
// Chooses and stores the detonation range of a new shell fired from start
// at a target predicted at target_pos, by the weapons strength 0..1.
void flak_pick_range(object *weapon_obj, const vec3d *start, const vec3d *target_pos, float weapon_strength);
// The detonation range of a flak shell; 0 for anything else.
float flak_get_range(object *weapon_obj);
// Bursts the shell once it has flown its detonation range (every frame,
// before the move).
void flak_maybe_detonate(object *weapon_obj);
// The muzzle flash of a flak gun at pos firing along dir.
void flak_create_muzzle_flash(const vec3d *pos, const vec3d *dir, const physics_info *shooter_phys,
                              int weapon_class);
// Spoils a flak turret's unit firing direction dir for a target dist away,
// by the weapons strength 0..1.
void flak_jitter_aim(vec3d *dir, float dist, float weapon_strength);

#endif

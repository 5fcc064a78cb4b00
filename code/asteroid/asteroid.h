/*
 * Asteroids and the mission's asteroid field, each asteroid the instance of
 * an object of type 13.
 *
 * Only the fields and operations other modules touch so far are laid out.
 */
#ifndef ASTEROID_ASTEROID_H
#define ASTEROID_ASTEROID_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#include <vector>

struct collision_info;
#include "object/object.h"

#define MAX_ASTEROIDS 256

#define MAX_ACTIVE_DEBRIS_TYPES 3

// The mission's one field ("#Asteroid Fields"); initial_count 0 means none.
struct asteroid_field {
    vec3d box_min, box_max;          // outer box corners
    int has_inner_box;               // 1: the inner box stays empty
    vec3d inner_box_min, inner_box_max;
    vec3d drift_velocity;            // random direction, length average_speed
    float average_speed;
    int initial_count;               // asteroids made at mission start
    int field_mode;                  // 0 moving, 1 still
    int contents;                    // 0 asteroids, 1 ship debris
    // Asteroids: slot j not -1 lets model variant j be used. Ship debris: the
    // asteroid types in the order read. -1 = not set.
    int content_slots[MAX_ACTIVE_DEBRIS_TYPES];
    int team;  // IFF team of the field's asteroids
};

extern asteroid_field Asteroid_field;

// One asteroid type of "asteroid.tbl" (only the fields read so far): its
// name and the model files of its variants.
#define MAX_ASTEROID_VARIANTS 3
struct asteroid_info {
    char name[32];
    char pof_files[MAX_ASTEROID_VARIANTS][32];
};
// The asteroid types in table order; empty until the table is read.
extern std::vector<asteroid_info> Asteroid_types;

// One live asteroid (only the fields read so far).
struct asteroid {
    int flags;          // 0x1 in use
    int objnum;
    int type_index;     // asteroid type; the generic sizes are 0, 1 and 2
    int variant;
    int break_up_time;  // timestamp; 0 = not dying
};

extern asteroid Asteroids[MAX_ASTEROIDS];

// Frees the record of an asteroid object being deleted.
void asteroid_delete(object *obj);
// The asteroid's step before it moves.
void asteroid_pre_move(object *obj);
// The asteroid's per-frame step after it moved.
void asteroid_process(object *obj);
// Draws one asteroid.
void asteroid_render(object *obj);

// The console switch of the asteroid system: 1 at program start.
extern int Asteroids_enabled;

// Once at game start: reads "asteroid.tbl".
void asteroid_init();

// After the mission is loaded: creates the field's asteroids.
void asteroid_create_field();

// Level end: frees every asteroid.
void asteroid_level_close();

// Level start: no asteroids.
void asteroid_level_init();

// Level page-in of the asteroid textures.
void asteroid_page_in();

// Nonzero when the other object touches the asteroid this frame; the hit
// point and the contact go out.
int asteroid_collision_test(object *asteroid_obj, object *other_obj, vec3d *hitpos, collision_info *info);

// Damages an asteroid.
void asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage);

// Once per frame: throws asteroids at big ships.
void asteroid_throw_frame();
// Makes the closest asteroid heading for a ship the player's target;
// nothing when none is.
void asteroid_target_closest_threat();

// Object number of the ship the asteroid object flies at; -1 none.
int asteroid_endangered_ship(const object *asteroid_objp);
// Seconds until the asteroid strikes the ship it flies at; -1 when it will
// not.
float asteroid_time_to_impact(const object *asteroid_objp);

#endif

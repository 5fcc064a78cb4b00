/*
 * Asteroids: the rock and wreckage types of "asteroid.tbl", the mission's one
 * asteroid field, and each live asteroid as the instance of an object of type
 * 13 (the instance is the index of its record in Asteroids).
 *
 * Invariants callers rely on:
 * - Type numbers: 0, 1 and 2 are the small, medium and large generic
 *   asteroid; later types are ship debris, three per species, whose size
 *   class is type % 3 (0 small, 1 medium, 2 large).
 * - Asteroid_info is filled once at game start and never changes after.
 * - A record is in use (flag 0x1) from asteroid_create until the object world
 *   deletes its object; a destroyed asteroid stays in use while it is dying
 *   (break_up_time set).
 * - In a multiplayer game only the server decides wraps, throws, hits and
 *   break-ups; every machine makes the same asteroid from the same network
 *   signature.
 */
#ifndef ASTEROID_ASTEROID_H
#define ASTEROID_ASTEROID_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#include <vector>

struct collision_info;
struct loaded_model;
#include "object/object.h"

#define MAX_ASTEROIDS 256

#define MAX_ACTIVE_DEBRIS_TYPES 3

// The generic asteroid types.
#define ASTEROID_TYPE_SMALL 0
#define ASTEROID_TYPE_MEDIUM 1
#define ASTEROID_TYPE_LARGE 2

// Asteroid_field.contents
#define FIELD_CONTENTS_ASTEROIDS 0
#define FIELD_CONTENTS_SHIP_DEBRIS 1

// The mission's one field ("#Asteroid Fields"); initial_count 0 means none.
struct asteroid_field {
    vec3d box_min, box_max;          // outer box corners
    int has_inner_box;               // 1: the inner box stays empty
    vec3d inner_box_min, inner_box_max;
    vec3d drift_velocity;            // random direction, length average_speed
    float average_speed;
    int initial_count;               // asteroids made at mission start
    int field_mode;                  // 0 moving, 1 still
    int contents;                    // FIELD_CONTENTS_
    // Asteroids: slot j not -1 lets model variant j be used. Ship debris: the
    // asteroid types in the order read. -1 = not set.
    int content_slots[MAX_ACTIVE_DEBRIS_TYPES];
    int team;  // IFF team of the field's asteroids
};

extern asteroid_field Asteroid_field;

// One asteroid type of "asteroid.tbl".
#define MAX_ASTEROID_VARIANTS 3
#define MAX_ASTEROID_DETAIL_LEVELS 5
struct asteroid_info {
    char name[32];
    char model_files[MAX_ASTEROID_VARIANTS][32];  // "" when not given
    int detail_count;
    int detail_ranges[MAX_ASTEROID_DETAIL_LEVELS];
    float speed_limit;
    float blast_inner_radius;
    float blast_outer_radius;
    float blast_damage;
    float blast_force;
    float hit_points;
    loaded_model *models[MAX_ASTEROID_VARIANTS];   // null until loaded
    int model_numbers[MAX_ASTEROID_VARIANTS];      // -1 until loaded
};
// The asteroid types in table order; an entry's position is its type number.
extern std::vector<asteroid_info> Asteroid_info;

// The table's impact explosion: animation handle (-1 none) and radius.
extern int Asteroid_impact_explosion_ani;
extern float Asteroid_impact_explosion_radius;

// asteroid.flags
#define AF_USED 0x1

// One live asteroid.
struct asteroid {
    int flags;              // AF_ bits
    int objnum;
    int type_index;         // index into Asteroid_info
    int variant;            // model variant 0 to 2
    int next_wrap_check;    // timestamp
    int next_target_check;  // timestamp
    int break_up_time;      // timestamp; 0 = not dying
    int endangered_objnum;  // escorted ship it will hit, -1 none
    int endangered_sig;
    vec3d last_hit_pos;     // where the killing hit struck
    int thrown_at_objnum;   // big ship it was thrown at, -1 none
};

extern asteroid Asteroids[MAX_ASTEROIDS];

// One node of Asteroid_obj_list per record index; the sentinel is separate.
struct asteroid_obj {
    asteroid_obj *next, *prev;
    int in_list;
    int objnum;
};

// The console switch of the asteroid system: 1 at program start.
extern int Asteroids_enabled;

// ---------------------------------------------------------------- types

// Once at game start, after the species: reads "asteroid.tbl". Fatal when a
// species lacks its three debris types or the table cannot be read.
void asteroid_init();
// Reads the named table into Asteroid_info (appending) and checks the
// species; the fatal error of asteroid_init on failure.
void asteroid_parse_table(const char *filename);
// Reads the keys of one entry (after "$Name:") into the record.
void asteroid_parse_entry(asteroid_info *record);
// Loads the model of one variant of a type; nothing for a type or variant
// out of range, or a file name that is empty or "none".
void asteroid_load(int type, int variant);

// ---------------------------------------------------------------- field

// Level start: no asteroids, empty object list.
void asteroid_level_init();
// After the mission is loaded: loads the models and creates the field.
void asteroid_create_field();
// Level page-in of the textures of the field's models.
void asteroid_page_in();
// Level end: every record in use freed, its object marked dead.
void asteroid_level_close();

// One asteroid of the type and variant in the field; its object, or null
// when none could be made (no field, no record or object, bad type or
// variant, model not loaded).
object *asteroid_create(asteroid_field *field, int type, int variant);

// Frees the record of an asteroid object being deleted.
void asteroid_delete(object *obj);
// The asteroid's step before it moves: drift toward the desired velocity.
void asteroid_pre_move(object *obj, float frametime);
// The asteroid's per-frame step after it moved: wrap, watch, break up.
void asteroid_process(object *obj, float frametime);
// Draws one asteroid.
void asteroid_render(object *obj);

// Once per frame (frametime seconds): picks the big ship to throw asteroids
// at and throws.
void asteroid_throw_frame(float frametime);
// Object number of the ship the asteroid object flies at; -1 none.
int asteroid_endangered_ship(const object *asteroid_objp);
// Seconds until the asteroid strikes its endangered ship; -1 when it will
// not.
float asteroid_time_to_impact(const object *asteroid_objp);
// HUD: brackets (and off-screen indicators) on asteroids that endanger an
// escorted ship.
void asteroid_mark_endangering();
// Makes the closest endangering asteroid the player's target; nothing when
// there is none.
void asteroid_target_nearest_threat();

// ---------------------------------------------------------------- hits

// Nonzero when the other object touches the asteroid this frame; the hit
// point and (for ships) the contact go out. 0 while asteroids are off.
int asteroid_collision_test(object *asteroid_obj, object *other_obj, vec3d *hitpos, collision_info *info);

// A hit by a weapon, a ship, a blast or a beam; other_obj and hitpos may be
// null.
void asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage);
// The exploding asteroid's area damage to every ship but navigation buoys.
void asteroid_blast_ships(object *asteroid_obj);
// Marks a dying asteroid dead and makes its fragments once its time came;
// they start as if they had flown the frame's step (frametime seconds).
void asteroid_break_up_check(object *asteroid_obj, float frametime);
// One fragment of the type flying off the parent along the direction, its
// last position one step (frametime seconds) back along its course; its
// object or null.
object *asteroid_spawn_child(object *parent_obj, int type, const vec3d *direction, float frametime);
// A random unit direction away from the hit point.
void asteroid_break_up_direction(vec3d *out, const object *asteroid_obj, const vec3d *hitpos);

#endif

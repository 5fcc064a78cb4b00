/*
 * Beam weapons: continuous rays fired by turrets and fighter banks, with a
 * warm-up, a firing time and a warm-down.
 *
 * Invariants callers rely on:
 * - At most MAX_BEAMS beams live at once; each owns one object of type
 *   OBJ_BEAM whose instance is its index in Beams, and every record is on
 *   exactly one of the free and active lists.
 * - A beam damages any one object at most once every BEAM_DAMAGE_TIME ms,
 *   however high the frame rate.
 * - A shot plan that came from outside (plan_override) is checked before it
 *   is used: a bad one refuses the beam.
 */
#ifndef WEAPON_BEAM_H
#define WEAPON_BEAM_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "model/model.h"

struct obj_pair;
struct object;

// First per-frame beam pass, before the collision pass.
void beam_update_positions(float frametime);
// Second per-frame beam pass, after the collision pass.
void beam_process_all(float frametime);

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

// Draws every active beam; frametime (seconds since the last frame) scrolls
// the section textures.
void beam_render_all(float frametime);

// 1 when the beam can never touch the other object: no pair is made.
int beam_pair_culled(object *beam_obj, object *other_obj);
// Pair handlers of a beam (first) and a ship, weapon, debris piece or
// asteroid: 1 drops the pair, 0 keeps it for the next frame. A beam's reach
// is its own: the frame's step is not used.
int beam_collide_ship(obj_pair *pair, float frametime);
int beam_collide_weapon(obj_pair *pair, float frametime);
int beam_collide_debris(obj_pair *pair, float frametime);
int beam_collide_asteroid(obj_pair *pair, float frametime);

struct ship_subsys;
struct beam_params;

#define MAX_BEAMS 500
#define MAX_BEAM_SHOTS 5
#define MAX_BEAM_HITS 10
#define MAX_BEAM_HITS_PER_SHIP 6
#define MAX_BEAM_LIGHTS 100
#define BEAM_DAMAGE_TIME 170          // ms between two damage ticks on one object
#define BEAM_PIERCE_FACTOR 8.8235294f  // damage x this beyond the hull pierces
#define BEAM_DEFAULT_RANGE 30000.0f

// Beam types.
#define BEAM_A_STANDARD 0
#define BEAM_B_SLASH 1
#define BEAM_C_TARGETING 2
#define BEAM_D_CHASING 3
#define BEAM_E_FIXED 4

// beam_instance.state_flags bits.
#define BEAM_BETWEEN_SHOTS 0x1  // a type D beam between two shots
#define BEAM_SHRINKING 0x2

// Where a beam goes: planned once when it is fired (the host sends it to the
// clients, who fire with it unchanged).
struct beam_shot_plan {
    vec3d dir_first;  // A: hull point (model frame); B: first sweep direction; E: gun direction
    vec3d dir_last;   // B: last sweep direction
    float sweep_angle;  // B: radians, never negative
    ubyte shot_count;   // at most MAX_BEAM_SHOTS
    float shot_miss[MAX_BEAM_SHOTS];  // per shot, the miss as a multiple of the target's radius
};

// Bytes of a shot plan on the wire: two vectors, the sweep angle, the shot
// count (one byte) and the misses, little-endian.
#define BEAM_SHOT_PLAN_WIRE_SIZE (7 * 4 + 1 + MAX_BEAM_SHOTS * 4)
// Writes the plan into buf (BEAM_SHOT_PLAN_WIRE_SIZE bytes); the bytes written.
int beam_shot_plan_write(ubyte *buf, const beam_shot_plan *plan);
// Reads a plan of BEAM_SHOT_PLAN_WIRE_SIZE bytes; the bytes read, or -1 when
// len is too short (plan untouched).
int beam_shot_plan_read(const ubyte *buf, int len, beam_shot_plan *plan);
// 1 when a plan from outside may be used for a beam of the type: shot_count
// 1..5 (0 also for types A, C and E) and every value finite.
int beam_shot_plan_valid(const beam_shot_plan *plan, int type);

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

// One hit of a beam: the object and the four values of the collision test
// that are used later (hit distance, model and world points, shield face).
struct beam_hit_record {
    // Only hit_count, hit_distance, hit_local, hit_world and hit_shield_face
    // are kept; every pointer of the request is null.
    model_collision_query result;
    int objnum;
    int signature;
    int next_damage;  // timestamp; -1 none yet
    int quadrant;     // shield quadrant 0..3, -1 hull
    int is_exit;      // 1: the beam leaving the object (pushes, no damage)
};

struct beam_instance {
    int objnum;  // -1 when free
    int weapon_class;
    int shooter_sig;
    object *shooter;
    object *target;
    ship_subsys *target_subsys;
    int target_sig;
    ship_subsys *turret;
    beam_instance *next, *prev;
    vec3d local_offset;
    int state_flags;
    float width_scale;
    int warmup_end;    // timestamp; -1 not warming up
    int warmdown_end;  // timestamp; -1 not warming down
    int type;
    float time_left;   // s
    float time_total;  // s
    vec3d end_pos;
    vec3d start_pos;
    int current_shot;
    beam_hit_record prev_hits[MAX_BEAM_HITS];
    int prev_hit_count;
    beam_hit_record hits[MAX_BEAM_HITS];
    int hit_count;
    int loop_sound;  // -1 none
    sbyte team;
    float range;
    beam_shot_plan plan;
    bool from_fighter;
    int bank;
    int next_particle_time;  // timestamp; -1 at first
    vec3d turret_local_pos;
};

// Fires a beam; its object number, or -1 when nothing was fired.
int beam_fire(beam_fire_info *fire_info);
// Fires a fighter's targeting laser (type C only, firing at once, no sound);
// its object number or -1.
int beam_fire_targeting_laser(beam_fire_info *fire_info, int warmup_end, int warmdown_end, float time_left,
                              float time_total);

// The beam of a beam object; null for anything else.
beam_instance *beam_of_object(const object *obj);
// Plans the shots of a fresh beam (nothing without a target or its model).
void beam_plan_shots(beam_instance *b, float accuracy, int shots);
// Sets start_pos and end_pos from the gun and the plan; 0 when the target's
// model is not known (nothing set), else 1.
int beam_point_at_target(beam_instance *b);
// 1 keep firing, 0 stop and warm down, -1 release at once.
int beam_can_fire(beam_instance *b);
// Returns the record to the free list and deletes its object.
void beam_release(beam_instance *b);
// Ends a warm-up; 0 tells the caller to release the beam.
int beam_begin_firing(beam_instance *b);

// Stores one hit of this frame (the ten nearest are kept).
void beam_add_hit(beam_instance *b, object *hit_obj, const model_collision_query *result, int quadrant, int exit_flag);
// Orders hits nearest first.
int beam_hit_compare(const void *a, const void *b);
// Applies this frame's hits (damage every BEAM_DAMAGE_TIME ms per object).
void beam_apply_hits(beam_instance *b);
// Pushes a ship hit by the beam; local_hit is in the ship's model frame.
void beam_apply_whack(beam_instance *b, object *ship_obj, const vec3d *local_hit);

// Draws the sections of one beam from start to end.
void beam_render_one(const beam_params *params, const vec3d *start, const vec3d *end, float width_factor);
void beam_render_muzzle_glow(beam_instance *b);
void beam_spawn_warmup_particles(beam_instance *b);
// The light list: adds an entry when there is room.
void beam_add_light(beam_instance *b, int objnum, int source, const vec3d *point);
void beam_apply_lights();
void beam_light_point(beam_instance *b, object *objp, const vec3d *point);
void beam_light_tube(beam_instance *b, object *objp, const vec3d *start, const vec3d *end);

// How many hits the collision pass of this frame recorded for the beam on
// object beam_objnum (before they are applied, which a targeting laser never
// is); -1 when the object is no beam.
int beam_get_num_collisions(int beam_objnum);
// Hit index of this frame's collisions: 1 with the object hit and the
// collision result (its world point and distance along the beam among it);
// 0 for an invalid beam or index.
int beam_get_collision(int beam_objnum, int index, int *hit_objnum, const model_collision_query **result);

// For tests and tools: the game reads the last frame's hits only inside the
// beam module (to carry each hit's next damage time over).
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

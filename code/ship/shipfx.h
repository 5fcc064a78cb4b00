/*
 * Ship effects: warp-in and warp-out, engine wash, weapon-fire light
 * flashes, the cloak state, the break-apart of big ships with their death
 * shockwaves, debris and subsystem destruction, damage sparks and electrical
 * arcs, and the sun and shadow ray tests.
 *
 * Invariants callers rely on:
 * - A warp-in moves a ship through SHIP_ARRIVING_STAGE_1 (the effect opens)
 *   and, for the Default style, SHIP_ARRIVING_STAGE_2 (it flies out at warp
 *   speed) to neither; any failure to make the effect lets the ship arrive
 *   at once with both flags clear.
 * - A warp-out sets SHIP_DEPART_WARP; it ends with the ship's docked group
 *   marked should-be-dead and recorded as departed (the player's ship posts
 *   the state events instead), or is cancelled by SHIP_DISABLED.
 * - The wash, fire-light and cloak steps only read and write the ship they
 *   are given (and the fire-light table); none creates or deletes objects.
 * - A breaking ship keeps its object until shipfx_split_frame reports the
 *   end; its breaking record is addressed only through the ship's
 *   large_ship_blowup_index and is free again after that report.
 * - Sparks, arcs and the debris effects create fireballs, particles and
 *   debris objects but never delete an object.
 */
#ifndef SHIP_SHIPFX_H
#define SHIP_SHIPFX_H

#include "globalincs/pstypes.h"
#include "object/object.h"

#include <vector>

struct ship;
struct ship_subsys;
struct shockwave_params;

// Warp directions of shipfx_get_warp_time and shipfx_warp_effect_radius.
#define WD_WARP_IN 0
#define WD_WARP_OUT 1

// Seconds a warp of that direction takes the object: the class's time, else
// its distance at the class's speed (the player's own warp-out speed, or 40,
// for the player's ship leaving), else a time by radius (1.5 s to 7 s).
float shipfx_get_warp_time(const object *objp, int direction);
// The distance an object travels through its warp effect: a ship's model
// length, twice the radius of anything else.
float shipfx_get_warp_distance(const object *objp);
// Radius of a ship's warp effect: three times its docked group's radius
// across its forward axis, else the class's radius of that direction, else
// 1.5 x the model's larger width (x or y).
float shipfx_warp_effect_radius(const object *objp, int direction);

// Starts the warp-in of a ship object at its arrival point (nothing while
// one runs, nothing for a docked ship that does not lead its group's warp).
void shipfx_start_warp_in(object *objp);
// Starts the warp-out of a ship object (nothing while it already warps out,
// dies or is disabled).
void shipfx_start_warp_out(object *objp);
// One frame of a ship's warp-in and of its warp-out (they read the game
// clock, not a frame time).
void shipfx_warp_in_step(object *objp);
void shipfx_warp_out_step(object *objp);
// Where a ship leaves: its speed through the effect, the seconds until it
// is through, and the effect's centre. 0 on success (always, for the normal
// geometry).
int shipfx_warp_out_geometry(object *objp, float *speed, float *time, vec3d *pos);
// The same through the special-warp device the ship names: -1 in
// multiplayer, without a valid device, when the ship starts behind the
// device's plane or faces it more than 45 degrees off (30 for big ships).
int shipfx_special_warp_out_geometry(object *objp, float *speed, float *time, vec3d *pos);
// One object of a departing group leaves: the player's ship posts the
// debriefing and stays; anything else is marked should-be-dead (a ship is
// recorded as departed).
void shipfx_depart_object(object *objp);

// Level start: forgets the player's engine-wash sound.
void shipfx_engine_wash_level_init();
// Stops the player's engine-wash sound if one plays (pause, mission end).
void shipfx_stop_engine_wash_sound();
// The engine wash a fighter or bomber sits in, measured every 250 ms over
// every big ship's thrusters: its intensity (the ship's wash_intensity) and
// turn, the damage and sound.
void shipfx_engine_wash(ship *shipp);
// The turn the wash pushed on the ship at its last measurement (zero when
// none); never null.
const vec3d *shipfx_wash_turn_axis(const ship *shipp);

// Fire-light slots: a model light of a ship raised for a moment after a shot
// from the gun nearest it.
#define MAX_FIRE_LIGHTS 128
struct shipfx_fire_light {
    int objnum;  // -1 free
    int signature;
    int light_index;  // model light
    float elapsed;    // seconds
    float duration;   // seconds
};

// Level start: every fire-light slot free.
void shipfx_fire_light_init();
// A shot from a gun point (model axes) of the ship firing along dir: the
// class's muzzle flash, and the type-1 model light nearest the gun lit for
// 0.5 s (0.25 s for a secondary). Firing again refreshes the same slot.
void shipfx_fire_light_start(object *objp, ship *shipp, const vec3d *gun_point, const vec3d *dir, int secondary,
                             int weapon_class);
// Before the ship's model is drawn: its lit lights' values are raised by
// what is left of each flash.
void shipfx_fire_light_apply(object *objp, ship *shipp);
// Per frame from the simulation: ages the flashes and frees the ended ones
// and those whose object is gone.
void shipfx_fire_light_frame(float frametime);

// Puts the ship's cloak in stage 1 for delay_ms milliseconds; new_direction
// picks a new drift of the cloak texture.
void shipfx_cloak_pending(ship *shipp, int delay_ms, int new_direction);
// Advances the ship's cloak stages (per frame) and its cloak texture drift.
void shipfx_cloak_step(ship *shipp, float frametime);

// ---------------------------------------------------------------------------
// Break-apart of big ships and their death shockwaves

// One half of a breaking ship: it drifts on its own physics while a burning
// cut eats through it.
struct split_ship_half {
    int parent_obj;          // the dying ship's object
    float remaining_length;  // of the half beyond the cut; used up below 0
    matrix orient;
    physics_info phys;
    vec3d centre;            // world position of the half's centre
    vec3d offset;            // from that centre to the ship's origin, half axes
    vec3d clip_normal;       // half axes: +z front half, -z rear half
    float cut;               // the cut along the ship's z axis
    float cut_speed;         // positive front half, negative rear half
    // Per debris submodel of the model (in its debris list order): 0 not in
    // this half, 1 attached, 2 released.
    std::vector<ubyte> submodel_state;
    int explosion_stamp;     // next fireball at the cut; 0 none
};

// One breaking ship; an entry with in_use 0 is reused before the list grows.
struct split_ship {
    int in_use;
    split_ship_half half[2];  // 0 front, 1 rear
    int flash_stamp;
    int flash_done;
    int sound_handles[2];     // the two alternating explosion sounds
};

// Level start: empties the list of ships breaking up.
void shipfx_split_level_init();
// Breaks a dying ship object into two halves, sets the ship's
// large_ship_blowup_index and blows off its live debris; returns 1 (0 for an
// object that is not a ship with a model).
int shipfx_break_apart(object *objp);
// One frame of a breaking ship; 1 once both halves are used up (the entry is
// then free), else 0. A ship without a valid entry answers 1.
int shipfx_split_frame(ship *shipp, float frametime);
// A death explosion sound at pos through one of the two handles (-1: free);
// a busy slot is reused only after its sound has played long enough.
void shipfx_split_sound(float radius, const vec3d *pos, int sound_handles[2]);
// Draws the halves of a breaking ship instead of the whole ship (between the
// start and end of a 3-D frame); ends the user clip plane.
void shipfx_render_split_ship(object *objp);
// The chain of death shockwaves along the ship's length from the request;
// nothing without a request or for a class whose shockwave count is 0.
void shipfx_death_shockwaves(ship *shipp, const shockwave_params *sw);

// ---------------------------------------------------------------------------
// Debris and subsystem destruction

// The submodel (0 the hull: its hull debris first) blown into count small
// pieces between random vertex pairs; in multiplayer the picks come from a
// generator keyed by the object's network signature so every peer agrees.
void shipfx_debris_burst(object *objp, int model_num, int submodel_num, int count, const vec3d *exp_center);
// Every hull debris submodel of the model becomes a debris piece (force 3.0),
// and the live debris is blown off once.
void shipfx_create_hull_debris(object *objp, int model_num, const vec3d *exp_center);
// Blows off the live debris of every subsystem not yet blown off.
void shipfx_blow_off_all_live_debris(object *objp);
// Blows off the live debris under one subsystem's submodel with the spin it
// had; nothing when the submodel has none.
void shipfx_blow_off_subsys_debris(object *objp, ship *shipp, ship_subsys *ss, const vec3d *exp_center,
                                   float exp_force);
// A destroyed subsystem: its sparks end, 50 small pieces, its live debris
// blown off and a fireball.
void shipfx_subsys_destroyed_effects(object *objp, ship *shipp, ship_subsys *ss, const vec3d *exp_center);

// ---------------------------------------------------------------------------
// Damage sparks and electrical arcs

// The particles of one damage spark of ship shipnum: the impact spew of the
// new spark index, or (spark -1) the damage spew of a random one. Sets the
// ship's next_spark_time. Nothing for a bad ship or a class without sparks.
void shipfx_emit_spark_particles(int shipnum, int spark);
// Electrical arcs of a damaged, EMP-struck or disrupted ship (per frame).
void shipfx_arcs_frame(ship *shipp);

// ---------------------------------------------------------------------------
// Sun and shadow tests

// 1 when a ship other than ignore, or a hull debris piece, lies between the
// point and global light sun (within 10 x its radius); 0 otherwise and for
// a sun index without a light.
int shipfx_sun_blocked(const vec3d *point, const object *ignore, int sun);
// 1 when another ship blocks any global light from the object's position.
int shipfx_in_ship_shadow(const object *objp);

#endif

/*
 * Ship effects: warp-in and warp-out, engine wash, weapon-fire light
 * flashes, the cloak state, and (still to be built) break-up, debris,
 * sparks, arcs and sun shadows.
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
 */
#ifndef SHIP_SHIPFX_H
#define SHIP_SHIPFX_H

#include "globalincs/pstypes.h"
#include "object/object.h"

struct ship;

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
// The game-clock stamp of the ship's next wash measurement.
int shipfx_wash_check_stamp(const ship *shipp);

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
extern shipfx_fire_light Fire_lights[MAX_FIRE_LIGHTS];
extern int Fire_light_highest;  // highest slot in use, -1 none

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

// Level start: empties the list of ships breaking up.
void shipfx_split_level_init();

// Electrical arcs of a damaged ship (per frame).
void shipfx_arcs_frame(ship *shipp);
// The particles of one damage spark of ship shipnum (spark -1: a random one).
void shipfx_emit_spark_particles(int shipnum, int spark, float frametime);

struct ship_subsys;
struct shockwave_params;
// A destroyed subsystem: its submodel blown off with its live debris.
void shipfx_subsys_destroyed_effects(object *objp, ship *shipp, ship_subsys *ss, const vec3d *exp_center);
// The model (or one submodel, -1 the hull) blown into count debris pieces.
void shipfx_debris_burst(object *objp, int model_num, int submodel_num, int count, const vec3d *exp_center);
// Breaks a dying ship into two halves; returns 1.
int shipfx_break_apart(object *objp);
// One frame of a breaking ship; 1 once both halves are used up.
int shipfx_split_frame(ship *shipp, float frametime);
// A death explosion sound at pos through one of the two handles.
void shipfx_split_sound(float radius, const vec3d *pos, int sound_handles[2]);
// True when the ship object lies in a sun's shadow.
bool shipfx_in_sun_shadow(const object *objp);
// Draws the halves of a breaking ship instead of the whole ship.
void shipfx_render_split_ship(object *objp);
// The death shockwaves of a ship from the request.
void shipfx_death_shockwaves(ship *shipp, const shockwave_params *sw);

#endif

/*
 * Ship effects: warp-in and warp-out.
 */
#ifndef SHIP_SHIPFX_H
#define SHIP_SHIPFX_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Starts the warp-out of a ship object.
void shipfx_start_warp_out(object *objp);
// Starts the warp-in of a ship object at its arrival point.
void shipfx_start_warp_in(object *objp);

// Per frame from the simulation: the fire lights of the ship effects.
void shipfx_fire_light_frame(float frametime);

// Level start: empties the list of ships breaking up.
void shipfx_split_level_init();

// Level start: forgets the player's engine-wash sound.
void shipfx_engine_wash_level_init();

struct ship;

// The engine wash of a ship's engine subsystems (per frame).
void shipfx_engine_wash(ship *shipp);
// Electrical arcs of a damaged ship (per frame).
void shipfx_arcs_frame(ship *shipp);
// The particles of one damage spark of ship shipnum (spark -1: a random one).
void shipfx_emit_spark_particles(int shipnum, int spark, float frametime);
// Advances the ship's cloak stages (per frame).
void shipfx_cloak_step(ship *shipp, float frametime);
// Puts the ship's cloak in stage 1 for delay_ms milliseconds, then moving in
// new_direction.
void shipfx_cloak_pending(ship *shipp, int delay_ms, int new_direction);
// The light of a shot from a gun point (model axes) of the ship firing
// along dir; a secondary's light lasts the shorter time.
void shipfx_fire_light_start(object *objp, ship *shipp, const vec3d *gun_point, const vec3d *dir, int secondary,
                             int weapon_class);
// One frame of a ship's warp-in and of its warp-out.
void shipfx_warp_in_step(object *objp);
void shipfx_warp_out_step(object *objp);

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
// Before the ship's model is drawn: its muzzle-flash lights go into the
// model's light points.
void shipfx_fire_light_apply(object *objp, ship *shipp);
// Draws the halves of a breaking ship instead of the whole ship.
void shipfx_render_split_ship(object *objp);
// The death shockwaves of a ship from the request.
void shipfx_death_shockwaves(ship *shipp, const shockwave_params *sw);

#endif

// State shared by the ship module's source files that no other module
// reads: the pools behind the ship lists, the shield hit records, the
// effects in progress and the values the ship's console commands set.
#ifndef SHIP_SHIP_INTERNAL_H
#define SHIP_SHIP_INTERNAL_H

#include "ship/afterburner.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "ship/shiprender.h"

#include <vector>

// The nodes of the ship-object list (Ship_obj_list is its head).
extern ship_obj Ship_objs[MAX_SHIPS];
// The pool of subsystem instances and the head of its free list.
extern ship_subsys Ship_subsys_pool[MAX_SHIP_SUBSYS_POOL];
extern ship_subsys Ship_subsys_free_list;
// Entries of Exited_ships in use.
extern int Num_exited_ships;

// Values the ship's console commands set: drawing aids read by ship
// rendering (on/off), the AI lethality's fall per second (a fraction of
// 100) read by the per-frame step, the trail tuning values and the
// artillery tuning value.
extern int ship_show_velocity_dot;
extern int Ship_shadows;
extern int Show_shield_hits;
extern int Show_paths;
extern float Ship_lethality_decay;
extern float Ship_t_rad;
extern float Ship_t_len;
extern float Ship_t_vel;
extern float Ship_t_min;
extern float Ship_t_max;
extern float Ship_artillery_tuning;

// The local player's afterburner sound state.
extern afterburner_player_sound Afterburner_player;

// Shield hit records: the points hit this frame and the triangles and hits
// they made.
extern shield_point Shield_points[MAX_SHIELD_POINTS];
extern int Num_shield_points;
extern shield_tri Shield_tris[MAX_SHIELD_TRI_BUFFER];
extern shield_hit Shield_hits[MAX_SHIELD_HITS];

// Model lights lit by weapon fire.
extern shipfx_fire_light Fire_lights[MAX_FIRE_LIGHTS];
extern int Fire_light_highest;  // highest slot in use, -1 none

// The breaking ships, addressed by the ship's large_ship_blowup_index.
extern std::vector<split_ship> Split_ships;
// "bs_exp_fire_low": explosion fireballs of the cut at low resolution (1).
extern int Bs_exp_fire_low;
// "bs_exp_fire_time_mult": scales the time between two of those fireballs
// (0.1 to 5, default 1).
extern float Bs_exp_fire_time_mult;

// "particle_width", "particle_num", "particle_life": scale the damage spew of
// ships larger than radius 20 (0 to 5, default 1.2).
extern float Particle_width;
extern float Particle_number;
extern float Particle_life;

// Manoeuvring-thruster batches until man_thrusters_render_all draws them;
// an entry with bitmap -1 is free.
extern std::vector<man_thruster_renderer> Man_thrusters;

#endif

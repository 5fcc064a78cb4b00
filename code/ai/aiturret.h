/*
 * Turrets and attack points.
 *
 * Every turret subsystem of a ship picks, aims at and fires on its own
 * target; the ship's AI frame runs turret_ai_frame (declared in ai.h) for
 * each live turret. Attackers of a big ship (AI ships, turrets, homing
 * weapons) aim at points on its hull kept in the enemy's own frame.
 *
 * Invariants callers rely on:
 * - A turret's turret_enemy_subsys is null or a subsystem of the object named
 *   by turret_enemy_objnum: it is cleared whenever the enemy changes.
 * - Turret banks are numbered 0..2 (primary) and 3..6 (secondary bank k is
 *   3 + k); a bank whose class is negative is empty.
 */
#ifndef AI_AITURRET_H
#define AI_AITURRET_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct ship;
struct ship_subsys;
struct ship_weapon;
struct model_subsystem_info;
struct ai_info;

// turret_flags bits.
#define TURRET_FLAG_BEAMS_FREE 0x1
#define TURRET_FLAG_LOCKED 0x2
#define TURRET_FLAG_TAGGED_ONLY 0x4

// Kinds of target in turret_target_order.
#define TURRET_TARGET_BOMBS 0
#define TURRET_TARGET_SHIPS 1
#define TURRET_TARGET_ASTEROIDS 2

#define TURRET_MAX_BANKS 7

// One target search, filled by turret_find_target_by_order.
struct turret_search {
    int parent_objnum;
    float range;
    int attack_mask;
    int weapons_ok;
    ubyte all_huge, all_small_only, tagged_only, all_beams;
    const vec3d *turret_pos;
    const vec3d *turret_fvec;
    ship_subsys *turret;
    int current_enemy;
    // Best so far: ships, bombs homing on the parent, bombs flying toward
    // the parent, asteroids.
    float nearest_ship_dist;
    int nearest_ship;
    float nearest_homing_bomb_dist;
    int nearest_homing_bomb;
    float nearest_bomb_dist;
    int nearest_bomb;
    float nearest_asteroid_dist;
    int nearest_asteroid;
};

// 1 for a ship object flagged stealthy.
int object_is_stealth_ship(const object *objp);
// 1 when the viewer ship can see the object (AWACS, then the stealth test).
int ai_object_is_visible_to_ship(object *objp, ship *viewer);
// Ships of the attack mask with fighter or bomber classes strictly closer to
// pnt than dist.
int ai_count_hostile_fighters_near(int attack_mask, const vec3d *pnt, float dist);
// Live, unlocked turrets of the ship holding objnum as their enemy.
int ship_count_turrets_targeting(const object *ship_obj, int objnum);

// The turret's target: its ship's target or the ordered search; -1 none.
int turret_select_target(ship_subsys *turret, int parent_objnum, const vec3d *turret_pos, const vec3d *turret_fvec,
                         int current_enemy, float fov);
// The search through the turret's target order; -1 none.
int turret_find_target_by_order(int parent_objnum, ship_subsys *turret, int attack_mask, const vec3d *turret_pos,
                                const vec3d *turret_fvec, int current_enemy, int all_huge, int all_small_only,
                                int tagged_only, int all_beams);
// Tests one object and keeps it in the search's slot of its kind when it
// beats the slot.
void turret_evaluate_candidate(object *objp, turret_search *search);
// The subsystem of a big enemy ship to aim at (null: the hull); the rating
// of the winner (0 none) into best_rating when given.
ship_subsys *turret_pick_enemy_subsys(object *parent, ship_subsys *turret, object *enemy, float *best_rating);
// How well the turret sees the candidate subsystem: -1 not in sight, else
// the cosine between the turret's normal and the direction to it.
float turret_rate_subsystem(object *parent, object *enemy, const vec3d *turret_pos, ship_subsys *turret,
                            ship_subsys *candidate);

// The turret's world position and normal (either output may be null).
void turret_world_position_and_normal(const object *parent, const model_subsystem_info *tp, vec3d *pos,
                                      vec3d *normal);
// Turns the turret toward where its enemy will be, by at most a frame's turn
// (frametime seconds); the predicted point into predicted. 1 when the turret
// fires down its barrel normals.
int turret_aim(ship *shipp, int parent_objnum, ship_subsys *turret, object *parent, object *enemy,
               vec3d *predicted, const vec3d *turret_fvec, float frametime);
// The lead for a target: aim_point moved by its velocity, scaled by how long
// the turret has tracked (tracking) and spoilt by the ship's accuracy.
void turret_predict_target_position(vec3d *out, const vec3d *gun_pos, const object *parent, const vec3d *aim_point,
                                    const vec3d *target_vel, float weapon_speed, float tracking);
// The world position of the turret's current firing point and its firing
// direction: the barrel's normal when use_barrel_dir is 1, else the unit
// direction from the gun to target_point (which may then not be null).
void turret_get_gun_position(const object *parent, const ship_subsys *turret, vec3d *gun_pos, vec3d *gun_dir,
                             int use_barrel_dir, const vec3d *target_point);
// Fires one bank (0..6) of the turret from gun_pos along fire_dir.
void turret_fire_weapon(int bank, ship_subsys *turret, int parent_objnum, const vec3d *gun_pos,
                        const vec3d *fire_dir, const vec3d *predicted);
// Sets the bank's next-fire stamp from the class's fire wait.
void turret_set_next_fire_timestamp(int bank, int weapon_class, ship_subsys *turret, const ai_info *aip);
// One missile of a turret swarm volley.
void turret_swarm_fire_one(int parent_objnum, ship_subsys *turret, int weapon_class, int target_objnum,
                           ship_subsys *target_subsys);

// Attack points on a big ship's hull. The chooser: a point of enemy's hull
// seen from attacker_pos within the cone fov (cosine) and range; out_world
// and out_local (enemy frame) and, when given, the world hull normal (zero
// after a miss, when out_world is the enemy's centre and out_local zero).
void ai_big_ship_attack_point(object *enemy, const vec3d *attacker_pos, const vec3d *attacker_fvec, vec3d *out_world,
                              vec3d *out_local, float fov, float range, vec3d *out_normal);
// The turret's stored point on the enemy, chosen again every 2 to 2.5 s.
void turret_big_ship_attack_point(object *enemy, ship_subsys *turret, const vec3d *turret_pos,
                                  const vec3d *turret_fvec, vec3d *out_world, float fov, float range);
// The ship of the current AI frame starts, follows or ends an attack path
// to its targeted subsystem; 1 when its steering is taken care of.
int ai_attack_path_to_subsys(object *objp, int check_facing, float frametime);

#endif

/*
 * Fighters and bombers against big ships: the big-ship chase (guns on an
 * attack point or subsystem, hull guard, evasion while nearly stopped),
 * strafing runs with break-off, retreat and sidestep, the detour round an
 * obstacle, and the side-on chase of ship types that fight broadside.
 *
 * Invariants callers rely on:
 * - The handlers work on the ship and the enemy they are given (the one the
 *   ship's AI frame found) and do nothing when either is missing or not a
 *   ship with an AI record.
 * - The special-case names below are empty by default; empty names never
 *   match, so the special cases never apply.
 */
#ifndef AI_AIBIGSHIP_H
#define AI_AIBIGSHIP_H

#include "ai/ai.h"

struct ship_class_info;

// Strafe submodes (ai_info.submode while mode is AI_MODE_STRAFE).
#define STRAFE_SUB_ATTACK 201
#define STRAFE_SUB_DASH 202
#define STRAFE_SUB_RETREAT 203
#define STRAFE_SUB_SIDESTEP 204
#define STRAFE_SUB_RESUME 205

#define AI_SPECIAL_NAME_LENGTH 32

// ------------------------------------------------------------ big-ship chase

// One chase frame against a big enemy.
void ai_big_ship_chase(object *objp, object *enemy, float frametime);
// The attack submodes (2, 6, 12) toward aim point aim at distance dist.
// Returns 1 when the attack path steered the ship this frame, else 0.
int ai_big_ship_attack(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, const vec3d *aim, float dist,
                       int model_num, float frametime);
// What the hull guard does within 300 of the aim point at dist along the
// unit direction dir, with the hull normal (zero: unknown) and the ship's
// velocity and speed.
#define AI_HULL_CLEAR 0
#define AI_HULL_BRAKE 1
#define AI_HULL_DETOUR 2
int ai_hull_guard_action(float dist, const vec3d *dir, const vec3d *normal, const vec3d *vel, float speed);
// Attack throttle toward an aim point at dist with the nose cosine cosine,
// given the primary range, whether a subsystem is targeted, the target's
// forward speed and the ship's top speed.
float ai_big_ship_attack_throttle(float cosine, float dist, float range, bool subsys, float target_speed,
                                  float top_speed);
// The evade submodes (5, 7): a saw-tooth throttle away from a point that
// jumps every half second.
void ai_big_ship_evade(object *objp, object *enemy, float frametime);
// Primary and secondary fire at a big enemy at distance dist with the nose
// (or gun) cosine dot; the primaries are stopped when they did not fire.
void ai_big_ship_fire(object *objp, object *enemy, float dist, float dot, float frametime);
// own := the ship's position; enemy_pos := where the ship believes the enemy
// is (refreshed once the profile's prediction delay has passed).
void ai_known_enemy_position(object *objp, object *enemy, ai_info *aip, vec3d *own, vec3d *enemy_pos);
// Aspect-lock build-up of the selected secondary toward a target of radius
// radius at dist along the unit direction dir; nothing without a secondary
// bank selected.
void ai_update_aspect_lock(ai_info *aip, const vec3d *dir, float dist, float radius, float frametime);
// Seconds until the record's threat weapon reaches its ship; -1 when there
// is none (a stale reference is cleared) or it will miss.
float ai_threat_weapon_time(ai_info *aip);
// Range of the current primary bank's class; 1000 when it holds none.
float ai_current_primary_range(const ship_weapon *sw);
// Shot speed of the current primary bank's class; 100 when there is none.
float ai_current_primary_speed(const ship_weapon *sw);
// out := the right vector that keeps the wings level flying from b to a.
void ai_level_right_vector(vec3d *out, const vec3d *a, const vec3d *b);
// Turns the object's nose away from point (toward its mirror image).
void ai_turn_away_from_point(object *objp, const vec3d *point, float bank_override, float frametime);
// The spawn-volley special case of Ai_spawn_volley_mission.
void ai_named_mission_secondary(object *objp, ai_info *aip);

// ------------------------------------------------------------------ strafe

// Submode handlers of the strafe.
void ai_strafe_attack(object *objp, object *enemy, float frametime);
void ai_strafe_retreat(object *objp, float frametime);
void ai_strafe_sidestep(object *objp, float frametime);
// 1 when the ship broke off its run this frame (detour or retreat).
int ai_strafe_check_break_off(object *objp, object *enemy, float dist, const vec3d *aim);
// The aim point on a big enemy with lead, its distance from the nose and
// the nose cosine. False (the ship back in chase, outputs set to the
// enemy's centre) when the enemy is not a big ship.
bool ai_big_ship_aim(object *objp, object *enemy, vec3d *aim, float *dist, float *dot, float frametime);
// The handler of AI_MODE_BIG_SHIP: nothing.
void ai_big_ship_mode(object *objp, float frametime);

// -------------------------------------------------------------- broadside

// One chase frame of a ship whose type fights broadside.
void ai_broadside_chase(object *objp, object *enemy, float frametime);
// out := a point beside target at offset k on the side the ship turns to.
void ai_broadside_circle_point(vec3d *out, const object *objp, const vec3d *target, float k);
// n := the ship's offset from other's forward axis, its quick length into
// current, and the wanted distance (twice the ship's half-width + 1000).
void ai_broadside_lateral(const object *objp, const object *other, vec3d *n, float *wanted, float *current);
// out := the point 2000 along other's axis on the ship's heading, at the
// wanted distance beside it; throttle := the speed that keeps station.
void ai_broadside_parallel_point(vec3d *out, const object *objp, const object *other, float *throttle);

#endif

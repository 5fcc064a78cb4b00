/*
 * The dogfight: chase with its submode machine, its manoeuvres, evasion,
 * stealth hunting and the AI's firing decisions, plus the later behaviour
 * services chase hands over to.
 *
 * Invariants callers rely on:
 * - Every routine here works on the ship it is given and, where it takes
 *   one, the enemy it is handed (the one the ship's AI frame found).
 * - Randomness that must hold for a ship over frames comes from the seeded
 *   functions keyed by its object number; one-off decisions use the plain
 *   random source.
 */
#ifndef AI_AICHASE_H
#define AI_AICHASE_H

#include "ai/ai.h"

struct ship_class_info;

// ------------------------------------------------------------------ chase

// What one chase frame knows when it decides the next submode: the chase
// distance, the facing dots (to: own nose at the aim point; from: the
// enemy's nose at the ship), both speeds, the sum of both radii, whether
// the enemy is a small ship, the ship's own hull and shield fractions, the
// stealth visibility of the enemy (2 when not asked) and, in avoid, whether
// a collision within 3 s is still predicted.
struct ai_chase_view {
    float dist;
    float dot_to;
    float dot_from;
    float enemy_speed;
    float own_speed;
    float radii;
    bool enemy_small;
    float hull_fraction;
    float shield_fraction;
    int visibility;
    bool collision_ahead;
};
// Moves the record to its next chase submode (timers, flags and the draws
// of the plain random source included).
void ai_chase_transition(ai_info *aip, const ai_chase_view *view);

// The chase manoeuvres, on the ship objp against enemy. Each turns
// the ship and sets its throttle; only pull-away changes the submode.
void ai_chase_attack(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, const vec3d *aim, float dist,
                     int model_num, float frametime);
// The attack speed from distance d and the facing dots a (own nose at the
// enemy) and b (its nose at the ship); may light the afterburner when far.
void ai_attack_set_speed(object *objp, ai_info *aip, object *enemy, float d, float a, float b, float frametime);
void ai_chase_keep_turning(object *objp, float frametime);
void ai_chase_weave(object *objp, ai_info *aip, ship_class_info *sip, float frametime);
// The point the weave turns toward this second (never the ship itself).
void ai_chase_weave_point(vec3d *out, const object *objp);
void ai_chase_evade_braking(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, const vec3d *aim,
                            float frametime);
void ai_chase_get_behind(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, float frametime);
void ai_chase_break_off(object *objp, ai_info *aip, object *enemy, ship_class_info *sip, float frametime);
void ai_chase_avoid(object *objp, object *enemy, float frametime);
// Flies away from the target after a collision for at most a second.
void ai_chase_pull_away(object *objp, ai_info *aip, float frametime);
// The evading throttle of the ship at the current skill level.
float ai_evade_throttle(const object *objp);

// Sight range of a stealth ship at a skill level (outside 0..4: level 2).
float ai_stealth_sight_range(int level);
// Flies toward where a lost stealth target should be now.
void ai_stealth_search(object *objp, object *enemy, float frametime);
// Flies the seven-step box around the last estimate of a stealth target.
void ai_stealth_pattern(object *objp, object *enemy, float frametime);
// The point of the box step in the record's submode_parm.
void ai_stealth_pattern_point(vec3d *out, const ai_info *aip);

// ------------------------------------------------------------------ firing

// Secondary ranges shrink in a full nebula while this is on (off at start).
extern int Nebula_sec_range;
// The world point the ship's shots leave from: the first point of its
// model's first gun bank, or its centre when the model has none.
void ai_gun_position(vec3d *out, const object *objp);
// Pulls the primary trigger (crowding, bank choice, aim snap, protected
// targets) in a frame of frametime seconds; 1 when the primaries were fired.
int ai_fire_primary(object *objp, float frametime);
// Selects the secondary bank against enemy (null: by the record alone).
void ai_choose_secondary(object *objp, ai_info *aip, object *enemy);
// Launches the selected secondary when the lock and range allow; 1 when one
// left, and the bank's ready stamp is set.
int ai_fire_secondary(object *objp);
// Range at which the ship launches a secondary of the class; 0 for none.
float ai_secondary_range(const object *objp, const ai_info *aip, int weapon_class);
// Seconds before the next launch after one of the class, from a random
// factor draw and a coin in [0, 1).
float ai_secondary_fire_delay(const object *objp, const ai_info *aip, int weapon_class, float draw, float coin);
// ai_secondary_fire_delay with the coin and then the factor drawn from the
// game's random stream, in that order on every build.
float ai_secondary_fire_delay_drawn(const object *objp, const ai_info *aip, int weapon_class);
// The end of a chase frame: the sight cone, primaries and secondaries.
void ai_chase_fire(object *objp, ai_info *aip, object *enemy, float dist, float dot_to, float frametime);
void ai_chase_fire_secondary(object *objp, ai_info *aip, object *enemy, float dist);

// ----------------------------------------------------- later behaviour parts

// 1 while the ship steers around a big ship on its way to goal_point (null:
// none) within time seconds, ignoring ignore_objp; 0 otherwise.
int ai_avoid_big_ship(object *objp, object *ignore_objp, ai_info *aip, const vec3d *goal_point, float time,
                      float frametime);
// 1 while the ship steers out of the player's way, else 0.
int ai_avoid_player(object *objp, const vec3d *goal_point, float frametime);
// 1 when the shooter may launch a homing weapon of the class at the target.
int ai_homing_fire_allowed(int shooter_objnum, int target_objnum, int weapon_class);

#endif

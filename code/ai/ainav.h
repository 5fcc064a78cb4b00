/*
 * AI navigation: the shared pool of path points that model paths are turned
 * into, following such a path, waypoint lists and flying to a ship,
 * formation flying, guarding and staying near, and steering around big
 * ships and the player's ship.
 *
 * Invariants callers rely on:
 * - A ship's path is one contiguous run of pool entries
 *   [path_first, path_first + path_count); path_first -1 means no path.
 * - Nothing is ever written outside the pool: a path that does not fit even
 *   after compaction is not built (the ship is left without a path).
 * - ai_path_follow keeps path_current inside the ship's run.
 */
#ifndef AI_AINAV_H
#define AI_AINAV_H

#include "ai/ai.h"

struct object;
struct dock_walk_info;

// The AI record of a ship object; null for other objects and bad indices.
ai_info *ai_nav_record_of(const object *objp);

#define MAX_AI_PATH_POINTS 1000
// A path is built only after compaction when fewer entries than this are
// free.
#define AI_PATH_POOL_SLACK 64

// One point of a path in world space, with the model path and vertex it
// came from (both -1 for a point the AI inserted to fly around the model).
struct ai_path_point {
    vec3d pos;
    int model_path;
    int model_vertex;
};

extern ai_path_point Ai_path_points[MAX_AI_PATH_POINTS];
// Index of the first free entry; entries below it are in use.
extern int Ai_path_points_top;

// The hash of an object's orientation and position that tells whether a
// path's carrier has moved; only equality means anything.
int ai_object_hash(const object *objp);

// Builds objp's path along model path path_num of goal_objp's model, with
// detour points around the goal when the way to the first vertex is blocked.
// False (and no path, path_first -1) when the pool has no room.
bool ai_build_path(object *objp, object *goal_objp, int path_num, int attack_path);
// A path of the last count vertices of the model path, last vertex first
// (no detours, never checked against the carrier's movement unless forced).
// False when the pool has no room or the model has no such path.
bool ai_build_reverse_path(object *objp, object *goal_objp, int path_num, int count);
// Writes the world points of model path model_path of goal_objp's model:
// step +1 vertices 0.. count - 1, step -1 from the last vertex down; each
// tagged (path_num, vertex). dest null appends at the top, else overwrites
// from dest on; the vertex random_vertex is moved 30 units in a direction
// fixed for the goal object. The number written, or -1 (nothing written)
// when appending would pass the end of the pool.
int ai_path_add_model_points(object *goal_objp, int model_path, int step, int count, int path_num,
                             ai_path_point *dest, int random_vertex);
// Rewrites the model points of the ship's path when its carrier has moved;
// the movement measure, or 0 when nothing was done.
float ai_path_refresh(object *objp, ai_info *aip, bool force, bool ignore_hash);
// The throttle on a path from the heading dots toward the current point
// (dot_c) and the one after it (dot_n) and their quick distances.
void ai_path_set_throttle(object *objp, ai_info *aip, float dot_c, float dot_n, float dist_n, float dist_c,
                          float frametime);
// centre + unit(point - centre) x (1.1 radius + 10); a point at the centre
// goes to centre + (0, radius, 0).
void ai_project_to_sphere(vec3d *out, const vec3d *centre, float radius, const vec3d *point);
// A point beside the sphere on the way from start toward end.
void ai_sphere_detour_point(vec3d *out, const vec3d *start, const vec3d *centre, const vec3d *end, float radius);

// --------------------------------------------------------------- formation
// How hard the player is turning (0 .. 1.7), and the game frame of its last
// update.
extern float Player_turn_intensity;
extern int Player_turn_intensity_frame;

// Docked-group walk callback (dock_evaluate_tree): keeps in
// info->results.objp_value the heaviest ship of wing info->params.int_value,
// ties going to the higher signature.
void ai_heaviest_wing_object_cb(object *objp, dock_walk_info *info);

// ----------------------------------------------------------------- guarding

// The patrol position along a big ship of the given length whose box
// starts at zmin, for the guard with that object number at mission time
// time: redrawn every 2^(e + 6) seconds, e = floor(log2(length / 1000)).
float ai_guard_patrol_position(int objnum, float zmin, float length, fix time);
// Patrol of a guard around a guarded ship of radius over 500.
void ai_guard_big_ship(object *objp, float frametime);
// The ship's position along big_objp's forward axis; out: the axis point
// level with the ship, the unit direction from it to the ship, and the
// model's largest half-width across the axis.
float ai_big_ship_axis_position(const object *objp, const object *big_objp, vec3d *axis_point, vec3d *out_dir,
                                float *half_width);

// ----------------------------------------------------------------- avoiding

// A clear point beside big_objp for objp to steer to, given the point hit
// (updated with later hits) on the way.
void ai_big_ship_avoid_point(object *objp, object *big_objp, vec3d *hit_point, vec3d *out);
// 1 when the player's ship lies on objp's way to goal_point and an avoid
// point was set; 0 otherwise (also between checks).
int ai_check_player_in_path(object *objp, const vec3d *goal_point);

#endif

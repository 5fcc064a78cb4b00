// Model paths turned into runs of world points in one shared pool, the
// detours that keep a ship from flying through the carrier on its way to
// the first point, following a run point by point, and the two behaviours
// that fly to points in open space: waypoint lists and flying to a ship.

#include "ai/ainav.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "autopilot/autopilot.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "ship/ship.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

// Builds, refreshes and follows runs of path points, and flies ships to waypoints or other ships.
// A build first gives up the ship's old run, compacts the pool if it is nearly full, then appends
// detour points followed by model vertices at the top. The follower builds a path when there is
// none, refreshes it when the carrier has moved, steers and sets the throttle, then steps through
// the run. Compaction renumbers the indices held in the AI records, so a pool index kept elsewhere
// goes stale across a build. Waypoint and ship flight do not use the pool; they share one steering
// and arrival routine and one way of ending a goal.
ai_path_point Ai_path_points[MAX_AI_PATH_POINTS];
int Ai_path_points_top = 0;

ai_info *ai_nav_record_of(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

namespace {

float turn_time_of(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0.0f;
    }
    return Ship_classes[shipp->ship_class].mean_rotation_time;
}

float max_speed_of(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0.0f;
    }
    return Ship_classes[shipp->ship_class].max_speed;
}

// A speed as the throttle that gives it.
float speed_to_throttle(const ship *shipp, float speed)
{
    return shipp->current_max_speed > 0.0f ? speed / shipp->current_max_speed : 0.0f;
}

// The run is half open: path_first 10 with path_count 4 covers 10 to 13. After clear_path the
// count is 0, so no index is inside.
bool in_run(const ai_info *aip, int index)
{
    return index >= aip->path_first && index < aip->path_first + aip->path_count;
}

void clear_path(ai_info *aip)
{
    aip->path_first = -1;
    aip->path_current = -1;
    aip->path_count = 0;
}

// Copying the bytes avoids reading a float through an integer pointer, which the language does not
// allow.
uint32_t float_bits(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

const loaded_model *model_of_ship(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp ? model_get_polymodel(shipp->model_num) : nullptr;
}

// The world position of a model path vertex by the object's plain transform.
void plain_vertex_world(vec3d *out, const object *objp, const vec3d *model_pos)
{
    vec3d_unrotate(out, model_pos, &objp->orient);
    vec3d_add_to(out, &objp->pos);
}

// Appends one point; false (nothing written) when the pool is full.
bool pool_append(const vec3d *pos, int model_path, int model_vertex)
{
    if (Ai_path_points_top < 0 || Ai_path_points_top >= MAX_AI_PATH_POINTS) {
        return false;
    }
    ai_path_point *pt = &Ai_path_points[Ai_path_points_top++];
    pt->pos = *pos;
    pt->model_path = model_path;
    pt->model_vertex = model_vertex;
    return true;
}

// Keeps only the runs that ships still hold, in order, and renumbers their
// indices.
void pool_compact()
{
    static int new_index[MAX_AI_PATH_POINTS];
    static bool marked[MAX_AI_PATH_POINTS];
    memset(marked, 0, sizeof(marked));
    for (ship_obj *so : ship_objs()) {
        const ai_info *aip = ai_nav_record_of(ship_obj_object(so));
        if (!aip || aip->path_count <= 0 || aip->path_first < 0) {
            continue;
        }
        for (int i = aip->path_first; i < aip->path_first + aip->path_count && i < MAX_AI_PATH_POINTS; i++) {
            marked[i] = true;
        }
    }
    const int top = Ai_path_points_top < MAX_AI_PATH_POINTS ? Ai_path_points_top : MAX_AI_PATH_POINTS;
    int kept = 0;
    for (int i = 0; i < MAX_AI_PATH_POINTS; i++) {
        // For a kept entry this is its new place. With runs only at 10..13 and 20..22, entry 10
        // goes to 0 and entry 20 to 4; a ship at path_current 21 then continues at 5, and the top
        // becomes 7.
        new_index[i] = kept;
        if (marked[i] && i < top) {
            Ai_path_points[kept++] = Ai_path_points[i];
        }
    }
    Ai_path_points_top = kept;
    for (ship_obj *so : ship_objs()) {
        ai_info *aip = ai_nav_record_of(ship_obj_object(so));
        if (!aip || aip->path_count <= 0 || aip->path_first < 0 || aip->path_first >= MAX_AI_PATH_POINTS) {
            continue;
        }
        aip->path_first = new_index[aip->path_first];
        if (aip->path_current >= 0 && aip->path_current < MAX_AI_PATH_POINTS) {
            aip->path_current = new_index[aip->path_current];
        }
    }
}

void pool_make_room()
{
    // A top of 936 still leaves 64 entries and passes; 937 triggers compaction. Afterwards there
    // may still be too little room, so the appending functions check the limit themselves.
    if (Ai_path_points_top + AI_PATH_POOL_SLACK > MAX_AI_PATH_POINTS) {
        pool_compact();
    }
}

// The point on the sphere of radius R around centre in the direction of
// the sum of the two points' offsets (a point between them, on the far side
// of neither).
bool add_bisector_point(const vec3d *a, const vec3d *b, const vec3d *centre, float radius)
{
    vec3d da, db, s;
    vec3d_sub(&da, a, centre);
    vec3d_sub(&db, b, centre);
    vec3d_add(&s, &da, &db);
    // Offsets on opposite sides of the centre nearly cancel and leave no usable direction, so one
    // is derived from the line between the two points.
    if (vec3d_mag_quick(&s) < 0.1f) {
        vec3d_sub(&s, a, b);
        if (fabsf(s.z) >= fabsf(s.x)) {
            s.x = -s.z;
        } else {
            s.y = -s.x;
        }
    }
    vec3d_normalize_quiet(&s);
    vec3d pt = *centre;
    vec3d_add_scaled(&pt, &s, radius);
    return pool_append(&pt, -1, -1);
}

// Appends the detour points that lead from p around the goal to q, in
// travel order; false when the pool ran out.
bool add_detour(const vec3d *p, const vec3d *q, object *objp, object *goal_objp, int attack_path)
{
    if (collide_line_with_ship_model(p, q, goal_objp, objp->radius) <= 0) {
        return true;
    }
    float radius = goal_objp->radius;
    // Attack paths swing out around at least a 500 unit sphere, even for a small target.
    if (attack_path && radius < 500.0f) {
        radius = 500.0f;
    }
    vec3d t;
    ai_sphere_detour_point(&t, p, &goal_objp->pos, q, radius);
    if (collide_line_with_ship_model(p, &t, goal_objp, objp->radius) > 0 &&
        !add_bisector_point(p, &t, &goal_objp->pos, radius)) {
        return false;
    }
    if (!pool_append(&t, -1, -1)) {
        return false;
    }
    if (collide_line_with_ship_model(q, &t, goal_objp, objp->radius) > 0 &&
        !add_bisector_point(q, &t, &goal_objp->pos, radius)) {
        return false;
    }
    return true;
}

// A path that did not fit: the points written are given back and the ship
// is left without a path; its behaviour gives up its mode.
void path_build_failed(ai_info *aip)
{
    if (aip->path_first >= 0 && aip->path_first <= Ai_path_points_top) {
        Ai_path_points_top = aip->path_first;
    }
    clear_path(aip);
    aip->mode = AI_MODE_NONE;
}

}  // namespace

// ------------------------------------------------------------------ geometry

int ai_object_hash(const object *objp)
{
    const float words[12] = {objp->orient.rvec.x, objp->orient.rvec.y, objp->orient.rvec.z,
                             objp->orient.uvec.x, objp->orient.uvec.y, objp->orient.uvec.z,
                             objp->orient.fvec.x, objp->orient.fvec.y, objp->orient.fvec.z,
                             objp->pos.x,         objp->pos.y,         objp->pos.z};
    uint32_t hash = float_bits(words[0]);
    for (int i = 1; i < 12; i++) {
        // Rotating before each xor makes the result depend on the order of the words, so the same
        // values in exchanged components normally hash differently. Any change in a float's bits
        // counts, however small the movement.
        hash = (hash >> 1) | (hash << 31);
        hash ^= float_bits(words[i]);
    }
    int result;
    memcpy(&result, &hash, sizeof(result));
    return result;
}

void ai_project_to_sphere(vec3d *out, const vec3d *centre, float radius, const vec3d *point)
{
    vec3d d;
    vec3d_sub(&d, point, centre);
    const float mag = vec3d_mag(&d);
    // Tested before the division below, since a point at the centre has no direction.
    if (mag == 0.0f) {
        *out = *centre;
        out->y += radius;
        return;
    }
    vec3d_scale(&d, 1.0f / mag);
    *out = *centre;
    // The margin keeps the point clear of the sphere: a radius of 100 puts it 120 from the centre.
    vec3d_add_scaled(out, &d, radius * 1.1f + 10.0f);
}

void ai_sphere_detour_point(vec3d *out, const vec3d *start, const vec3d *centre, const vec3d *end, float radius)
{
    // From inside the sphere there is no way round it yet, so the point returned simply leads the
    // ship straight out.
    if (vec3d_dist(start, centre) < radius) {
        ai_project_to_sphere(out, centre, radius, start);
        return;
    }
    vec3d a;
    vec3d_normalized_dir(&a, centre, start);
    vec3d n;
    vec3d_triangle_normal(&n, start, centre, end);
    vec3d to_centre;
    vec3d_sub(&to_centre, centre, start);
    vec3d b;
    // The cross product gives a direction at right angles to the line from start to centre, in the
    // plane of the three points; this is the sideways part of the detour.
    vec3d_cross(&b, &n, &to_centre);
    vec3d_normalize_quiet(&b);
    const float d = vec3d_dist_quick(start, centre);
    // A radius of zero takes the far case instead of dividing by zero.
    const float r = radius > 0.0f ? d / radius : 2.0f;
    vec3d v;
    // Near the sphere the sideways part dominates. With radius 100 and distance 150, r is 1.5 and
    // v is b + 0.5a, scaled by 250: 250 sideways and 125 along a. At distance 400, r is 4 and v is
    // a + 1.25b, scaled by 500: 500 along a and 625 sideways.
    if (r < 2.0f) {
        v = b;
        vec3d_add_scaled(&v, &a, r - 1.0f);
    } else {
        v = a;
        vec3d_add_scaled(&v, &b, 1.0f / r + 1.0f);
    }
    *out = *start;
    vec3d_add_scaled(out, &v, radius + d);
}

// ------------------------------------------------------------------ building

int ai_path_add_model_points(object *goal_objp, int model_path, int step, int count, int path_num,
                             ai_path_point *dest, int random_vertex)
{
    const ship *gship = ship_of_object(goal_objp);
    const loaded_model *pm = model_of_ship(goal_objp);
    if (!gship || !pm || !pm->paths || model_path < 0 || model_path >= pm->path_count) {
        return 0;
    }
    const model_path_info *mp = &pm->paths[model_path];
    const int n = mp->point_count;
    int first, last;
    // With five vertices and a count of 3, a forward step writes 0, 1, 2 and a backward one writes
    // 4, 3, 2. A count above the number of vertices is cut down to it.
    if (step >= 0) {
        first = 0;
        last = (count < n ? count : n) - 1;
    } else {
        first = n - 1;
        last = n - count > 0 ? n - count : 0;
    }
    const int written = step >= 0 ? last - first + 1 : first - last + 1;
    if (written <= 0) {
        return 0;
    }
    if (!dest && Ai_path_points_top + written > MAX_AI_PATH_POINTS) {
        return -1;
    }
    ai_path_point *out = dest ? dest : &Ai_path_points[Ai_path_points_top];
    // A caller's dest is checked against the pool too, so an overwrite that would pass the end
    // writes nothing.
    if (out < Ai_path_points || out + written > Ai_path_points + MAX_AI_PATH_POINTS) {
        return -1;
    }

    const int parent = mp->parent_submodel;
    // A path attached to a moving submodel has to follow that part's current position, so the
    // object's plain transform would put its vertices in the wrong place.
    const bool moving = parent >= 0 && parent < pm->submodel_count && pm->submodels &&
                        pm->submodels[parent].movement_type >= 0;
    vec3d parent_origin = {0.0f, 0.0f, 0.0f};
    if (moving) {
        // The model instance must be set before the submodel is queried and cleared again after
        // the loop. An early return added in between would leave it set.
        ship_set_model_instance(goal_objp);
        model_submodel_origin(&parent_origin, gship->model_num, parent);
    }
    vec3d offset = {0.0f, 0.0f, 0.0f};
    if (random_vertex >= 0) {
        // The seed is the goal's object number, so rebuilding a path to the same object offsets
        // the vertex the same way each time.
        seeded_rand_vec(OBJ_INDEX(goal_objp), &offset);
        vec3d_normalize_quiet(&offset);
        vec3d_scale(&offset, 30.0f);
    }
    int k = 0;
    for (int v = first; step >= 0 ? v <= last : v >= last; v += step >= 0 ? 1 : -1, k++) {
        vec3d world;
        if (moving) {
            vec3d local;
            vec3d_sub(&local, &mp->points[v].position, &parent_origin);
            model_submodel_point_to_world(&world, &local, gship->model_num, parent, &goal_objp->orient,
                                          &goal_objp->pos);
        } else {
            plain_vertex_world(&world, goal_objp, &mp->points[v].position);
        }
        if (v == random_vertex) {
            vec3d_add_to(&world, &offset);
        }
        out[k].pos = world;
        out[k].model_path = path_num;
        out[k].model_vertex = v;
    }
    if (moving) {
        ship_clear_model_instance(goal_objp);
    }
    if (!dest) {
        Ai_path_points_top += written;
    }
    return written;
}

// Checks the model path before giving up the old run, so a bad path number returns false with the
// former path intact. Once clear_path has run, failure leaves the ship with no path and no mode.
bool ai_build_path(object *objp, object *goal_objp, int path_num, int attack_path)
{
    ai_info *aip = ai_nav_record_of(objp);
    const loaded_model *pm = model_of_ship(goal_objp);
    if (!aip || !pm || !pm->paths || path_num < 0 || path_num >= pm->path_count ||
        pm->paths[path_num].point_count <= 0) {
        return false;
    }
    const model_path_info *mp = &pm->paths[path_num];
    // The run this ship held is no longer needed: compaction may drop it.
    clear_path(aip);
    pool_make_room();
    // Taken after making room, because compaction moves the top.
    aip->path_first = Ai_path_points_top;

    vec3d v0;
    plain_vertex_world(&v0, goal_objp, &mp->points[0].position);
    bool ok = true;
    // Detours are added only if the straight line to the first vertex, widened by the ship's
    // radius, hits the goal's model.
    if (collide_line_with_ship_model(&objp->pos, &v0, goal_objp, objp->radius) > 0) {
        vec3d p = objp->pos;
        // A ship inside the goal's sphere first flies out to a projected point, and the detour
        // starts from there. The same is done below for a first vertex inside the sphere. Both
        // points carry vertex -1, by which ai_path_refresh tells them from model vertices and
        // leaves them alone.
        if (goal_objp->radius > vec3d_dist_quick(&objp->pos, &goal_objp->pos)) {
            ai_project_to_sphere(&p, &goal_objp->pos, goal_objp->radius, &objp->pos);
            ok = pool_append(&p, path_num, -1);
        }
        if (ok && goal_objp->radius > vec3d_dist_quick(&v0, &goal_objp->pos)) {
            vec3d q;
            ai_project_to_sphere(&q, &goal_objp->pos, goal_objp->radius, &v0);
            ok = add_detour(&p, &q, objp, goal_objp, attack_path) && pool_append(&q, path_num, -1);
        } else if (ok) {
            ok = add_detour(&p, &v0, objp, goal_objp, attack_path);
        }
    }
    // The point before the last is the one displaced, so an attack path of five points shifts
    // vertex 3. With a single point the result is -1, meaning no displacement.
    const int random_vertex = attack_path ? mp->point_count - 2 : -1;
    if (ok) {
        ok = ai_path_add_model_points(goal_objp, path_num, 1, mp->point_count, path_num, nullptr, random_vertex) >= 0;
    }
    if (!ok) {
        path_build_failed(aip);
        return false;
    }

    aip->path_current = aip->path_first;
    aip->path_step = 1;
    aip->path_obj = OBJ_INDEX(goal_objp);
    aip->path_model_path = path_num;
    // Detours make the length unknown in advance, so it is read off the top, which only this build
    // has moved since path_first was set.
    aip->path_count = Ai_path_points_top - aip->path_first;
    aip->path_shortcut_stamp = timestamp(1);
    // Hash, position and orientation record the carrier as it was when the points were computed;
    // the refresh measures movement against them.
    aip->path_obj_hash = ai_object_hash(goal_objp);
    aip->path_recheck_stamp = timestamp(1000);
    aip->path_obj_pos = goal_objp->pos;
    aip->path_obj_orient = goal_objp->orient;
    aip->flags &= ~AI_FLAG_PATH_REVERSED;
    return true;
}

bool ai_build_reverse_path(object *objp, object *goal_objp, int path_num, int count)
{
    ai_info *aip = ai_nav_record_of(objp);
    const loaded_model *pm = model_of_ship(goal_objp);
    if (!aip || !pm || !pm->paths || path_num < 0 || path_num >= pm->path_count) {
        return false;
    }
    clear_path(aip);
    pool_make_room();
    aip->path_first = Ai_path_points_top;
    const int written = ai_path_add_model_points(goal_objp, path_num, -1, count, path_num, nullptr, -1);
    // Unlike the forward build, zero points written also counts as failure here, because no
    // earlier check rules out a path without vertices.
    if (written <= 0) {
        path_build_failed(aip);
        return false;
    }
    aip->path_current = aip->path_first;
    aip->path_count = written;
    aip->path_step = 1;
    aip->path_obj = OBJ_INDEX(goal_objp);
    aip->path_model_path = path_num;
    aip->path_shortcut_stamp = timestamp(1);
    // Tells the refresh to rewrite this run from the last vertex downwards.
    aip->flags |= AI_FLAG_PATH_REVERSED;
    return true;
}

void ai_find_path(object *objp, int goal_objnum, int path_num, int attack_path)
{
    if (!objp || goal_objnum < 0 || goal_objnum >= MAX_OBJECTS || path_num < 0) {
        return;
    }
    object *goal_objp = &obj_array[goal_objnum];
    const ship *gship = ship_of_object(goal_objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!gship || !aip) {
        return;
    }
    const loaded_model *pm = model_get_polymodel(gship->model_num);
    if (!pm || path_num >= pm->path_count) {
        Error("ai_find_path tring to find a path (%d) that doesn't exist, on ship %s", path_num, gship->ship_name);
    }
    // Goal object and signature are set even if the build then fails. The result is not passed on,
    // so a caller has to look at path_first, as ai_path_follow does.
    aip->goal_obj = goal_objnum;
    aip->goal_sig = goal_objp->signature;
    ai_build_path(objp, goal_objp, path_num, attack_path);
}

// ------------------------------------------------------------------ refresh

float ai_path_refresh(object *objp, ai_info *aip, bool force, bool ignore_hash)
{
    if (!objp || !aip) {
        return 0.0f;
    }
    // Ships entering or leaving a bay are refreshed every fourth frame, spread by object number:
    // object 6 has remainder 2 and is forced on frames 2, 6, 10 and so on.
    if ((aip->mode == AI_MODE_BAY_EMERGE || aip->mode == AI_MODE_BAY_DEPART) &&
        (OBJ_INDEX(objp) & 3) == (game_frame_count & 3)) {
        force = true;
    }
    if (aip->path_first < 0 || aip->path_count <= 0 || (aip->flags & AI_FLAG_PATH_FIXED)) {
        return 0.0f;
    }
    // force skips this timer and the minimum movement, but not the hash comparison further down,
    // which only ignore_hash switches off.
    if (!force && (!timestamp_is_set(aip->path_recheck_stamp) || !timestamp_passed(aip->path_recheck_stamp))) {
        return 0.0f;
    }
    if (aip->path_obj < 0 || aip->path_obj >= MAX_OBJECTS) {
        return 0.0f;
    }
    object *pobj = &obj_array[aip->path_obj];
    if (!ship_of_object(pobj)) {
        return 0.0f;
    }
    const int hash = ai_object_hash(pobj);
    if (!ignore_hash && hash == aip->path_obj_hash) {
        return 0.0f;
    }
    // Adds distance moved to 25 times the loss of alignment of each axis. A turn of 90 degrees
    // about one axis costs two axes 1 each, so it counts as 50; without any shift, about 16
    // degrees is needed to exceed 2.
    const float moved = vec3d_dist_quick(&pobj->pos, &aip->path_obj_pos) +
                        25.0f * ((1.0f - vec3d_dot(&pobj->orient.rvec, &aip->path_obj_orient.rvec)) +
                                 (1.0f - vec3d_dot(&pobj->orient.uvec, &aip->path_obj_orient.uvec)) +
                                 (1.0f - vec3d_dot(&pobj->orient.fvec, &aip->path_obj_orient.fvec)));
    // The stored pose and stamp stay as they are for a small movement, so slow drift adds up over
    // the following calls until it passes the limit.
    if (!force && moved <= 2.0f) {
        return 0.0f;
    }
    aip->path_recheck_stamp = timestamp(1000);
    aip->path_obj_hash = hash;

    const int end = aip->path_first + aip->path_count;
    int i = aip->path_first;
    // Points inserted at the head for a detour have no vertex to recompute and keep their old
    // world position.
    while (i < end && i < MAX_AI_PATH_POINTS && Ai_path_points[i].model_vertex == -1) {
        i++;
    }
    if (i < end && i < MAX_AI_PATH_POINTS) {
        const loaded_model *pm = model_of_ship(pobj);
        const int model_path = Ai_path_points[i].model_path;
        if (pm && model_path >= 0 && model_path < pm->path_count) {
            // Never more points than the run holds from here on.
            int count = pm->paths[model_path].point_count;
            if (count > end - i) {
                count = end - i;
            }
            const int step = (aip->flags & AI_FLAG_PATH_REVERSED) ? -1 : 1;
            ai_path_add_model_points(pobj, model_path, step, count, model_path, &Ai_path_points[i], -1);
        }
    }
    aip->path_obj_pos = pobj->pos;
    aip->path_obj_orient = pobj->orient;
    return moved;
}

// ------------------------------------------------------------------ following

namespace {

// The ship's heading for path and waypoint flight: its direction of motion,
// or its nose when nearly still; a slide vector when it drifts sideways at
// speed (null otherwise).
void heading_and_slide(const object *objp, vec3d *heading, vec3d *slide, bool *has_slide)
{
    *has_slide = false;
    const float quick = vec3d_mag_quick(&objp->phys_info.vel);
    const float speed = quick < 0.001f ? 0.0f : vec3d_mag(&objp->phys_info.vel);
    // A nearly still ship has no reliable direction of motion, and dividing by its speed could
    // give a huge or undefined vector.
    if (quick < 0.001f || speed < 1.0f) {
        *heading = objp->orient.fvec;
        return;
    }
    *heading = objp->phys_info.vel;
    vec3d_scale(heading, 1.0f / speed);
    const float dot = vec3d_dot(&objp->orient.fvec, heading);
    // Marks a sideways drift of roughly 14 to 60 degrees off the nose. slide is written only in
    // this case, so callers must look at has_slide before using it.
    if (speed > 5.0f && dot > 0.5f && dot < 0.97f) {
        vec3d_sub(slide, heading, &objp->orient.fvec);
        *has_slide = true;
    }
}

float dot_toward(const vec3d *heading, const vec3d *from, const vec3d *to)
{
    vec3d dir;
    vec3d_sub(&dir, to, from);
    // A target at the ship's own position has no direction; a fixed axis keeps the dot product
    // defined.
    if (vec3d_mag(&dir) <= 0.0f) {
        dir = {1.0f, 0.0f, 0.0f};
    } else {
        vec3d_normalize_quiet(&dir);
    }
    return vec3d_dot(heading, &dir);
}

// Whether the ship reached point (allowance: within which the point counts
// as reached at once; sweep: the allowance for passing it between frames).
bool reached_point(const object *objp, const vec3d *point, float dist, float allowance, float sweep)
{
    if (dist < allowance) {
        return true;
    }
    vec3d nearest;
    // A fast ship may jump over the point within one frame, so the segment flown since the last
    // position is tested as well. A ship going from 0 to 40 passes a point at 20 that lies 3 to
    // the side, if sweep exceeds 3.
    const float t = vec3d_closest_point_on_line(&nearest, &objp->last_pos, &objp->pos, point);
    return t >= 0.0f && t <= 1.0f && vec3d_dist_quick(&nearest, point) < sweep;
}

}  // namespace

void ai_path_set_throttle(object *objp, ai_info *aip, float dot_c, float dot_n, float dist_n, float dist_c,
                          float frametime)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !aip) {
        return;
    }
    // The previous dot has to be read before it is overwritten; the fall between the two shows
    // that the ship is turning away from its point.
    const float prev = aip->path_prev_dot;
    aip->path_prev_dot = dot_c;
    const float max_speed = max_speed_of(shipp);
    const int index = aip->path_current - aip->path_first;
    const bool docking = aip->mode == AI_MODE_DOCK;

    if (objp->phys_info.speed < 0.0f) {
        ai_set_throttle(aip, 0.03125f);
        return;
    }
    // A fall of 0.06 cuts the throttle to zero. A fall of 0.03 brakes gradually: from -0.1 with a
    // frame time of 0.05 it goes to -0.15, and a positive last throttle counts as zero first. The
    // clamp stops this at -1.
    if (prev - dot_c > 0.01f) {
        if (prev > dot_c + 0.05f) {
            ai_set_throttle(aip, 0.0f);
        } else {
            float t = (aip->last_throttle < 0.0f ? aip->last_throttle : 0.0f) - frametime;
            t = t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
            ai_set_throttle(aip, t);
        }
        return;
    }
    float speed;
    if (docking && dist_n < 150.0f && aip->path_current == aip->path_first + aip->path_count - 2) {
        speed = (dist_n / 500.0f > 1.0f ? dist_n / 500.0f : 1.0f) * max_speed;
    } else if (dot_n < 0.9f * dot_c && dist_n <= 100.0f) {
        if (!docking) {
            speed = max_speed;
        } else {
            float g;
            if (index < aip->path_count - 2 && dist_c < 2.0f * objp->radius) {
                // At 16 units from the current point g is 4, giving a speed of 9. The goal
                // object's own speed is added afterwards, so the approach keeps up with a moving
                // carrier.
                g = dist_c / 8.0f + 2.0f;
            } else if (dist_c < 4.0f * objp->radius + 50.0f) {
                g = dist_c / 4.0f + 4.0f;
            } else {
                g = ((dot_n > 0.1f ? dot_n : 0.1f) * 3.0f + 1.0f) * max_speed / 4.0f;
            }
            speed = 2.0f * g + 1.0f;
            if (aip->goal_obj >= 0 && aip->goal_obj < MAX_OBJECTS) {
                speed += obj_array[aip->goal_obj].phys_info.speed;
            }
        }
    } else if (dist_c > 200.0f) {
        // On a long leg speed follows the heading: full at dot 1, three quarters at 0.5 and none
        // when flying directly away.
        speed = (dot_c + 1.0f) * max_speed / 2.0f;
    } else if (!docking && dot_c > 0.9f) {
        speed = dot_c * dot_c * dot_c * max_speed;
    } else if (index < aip->path_count - 2 && dist_c < 2.0f * objp->radius) {
        speed = dist_c / 8.0f + 2.0f;
    } else {
        // With both dots at 0.5 this gives (1 + 0.25) / 4, about 31 percent of maximum speed. Even
        // perfect alignment yields only about 56 percent.
        const float mean = (dot_c + dot_n) / 2.0f;
        speed = ((mean > 0.0f ? mean : 0.0f) * 2.0f + 0.25f) * max_speed / 4.0f;
    }
    ai_set_throttle(aip, speed_to_throttle(shipp, speed));
}

float ai_path_follow(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return 0.0f;
    }
    if (aip->path_first < 0) {
        // Without a path, the first path of the dock point named by the active goal is used. If
        // none can be found the number stays -1, ai_find_path returns at once, and the follower
        // reports 0.
        int path = -1;
        if (aip->active_goal_index >= 0 && aip->active_goal_index < MAX_AI_GOALS && aip->goal_obj >= 0 &&
            aip->goal_obj < MAX_OBJECTS) {
            const ai_goal *goal = &aip->goals[aip->active_goal_index];
            const loaded_model *pm = model_of_ship(&obj_array[aip->goal_obj]);
            const int point = goal->dockee_point;
            if (pm && point >= 0 && point < pm->dock_count && pm->docks && pm->docks[point].path_count > 0 &&
                pm->docks[point].paths) {
                path = pm->docks[point].paths[0];
            }
        }
        ai_find_path(objp, aip->goal_obj, path, 0);
        if (aip->path_first < 0) {
            return 0.0f;
        }
    }
    if (aip->path_count <= 0 || aip->path_first + aip->path_count > MAX_AI_PATH_POINTS) {
        clear_path(aip);
        return 0.0f;
    }
    ai_path_refresh(objp, aip, false, false);

    const int first = aip->path_first;
    const int last = first + aip->path_count - 1;
    if (aip->path_step != 1 && aip->path_step != -1) {
        aip->path_step = 1;
    }
    // The current point never leaves the run.
    if (aip->path_current < first) {
        aip->path_current = first;
    } else if (aip->path_current > last) {
        aip->path_current = last;
    }

    vec3d c = Ai_path_points[aip->path_current].pos;
    vec3d n;
    const int next = aip->path_current + aip->path_step;
    // Past either end of the run there is no next point, so one is placed 10 units on along the
    // last leg. The heading and throttle sums thus have a second point to work with.
    if (in_run(aip, next)) {
        n = Ai_path_points[next].pos;
    } else {
        const int back = aip->path_current - aip->path_step;
        vec3d leg = {0.0f, 0.0f, 0.0f};
        if (in_run(aip, back)) {
            vec3d_sub(&leg, &c, &Ai_path_points[back].pos);
        }
        vec3d_normalize_quiet(&leg);
        n = c;
        vec3d_add_scaled(&n, &leg, 10.0f);
    }

    const int index = aip->path_current - first;
    const bool docking = aip->mode == AI_MODE_DOCK;
    const bool dock_end = docking && index >= aip->path_count - 2;
    // A shortcut goes straight to the next point when the way is clear, but never to the last two
    // points or the first: in a run of six only indices 1 to 3 qualify. The stamp is renewed even
    // if the way is blocked, which limits how often the collision test runs.
    if (!dock_end && first < next && next < first + aip->path_count - 2 &&
        timestamp_is_set(aip->path_shortcut_stamp) && timestamp_passed(aip->path_shortcut_stamp)) {
        aip->path_shortcut_stamp = timestamp(3000);
        bool clear = true;
        if (aip->path_obj >= 0 && aip->path_obj < MAX_OBJECTS && ship_of_object(&obj_array[aip->path_obj])) {
            clear = collide_line_with_ship_model(&objp->pos, &n, &obj_array[aip->path_obj], 1.1f * objp->radius) <= 0;
        }
        if (clear) {
            aip->path_current = next;
            c = n;
        }
    }

    const float dist_c = vec3d_dist_quick(&objp->pos, &c);
    const float dist_n = vec3d_dist_quick(&objp->pos, &n);
    vec3d heading, slide;
    bool has_slide;
    heading_and_slide(objp, &heading, &slide, &has_slide);
    if (dist_c > 0.1f) {
        ai_turn_towards_point(&c, objp, frametime, turn_time_of(shipp), has_slide ? &slide : nullptr, nullptr, 0.0f, 0,
                              nullptr, 0);
    }
    const float dot_c = dot_toward(&heading, &objp->pos, &c);
    const float dot_n = dot_toward(&heading, &objp->pos, &n);
    ai_path_set_throttle(objp, aip, dot_c, dot_n, dist_n, dist_c, frametime);
    aip->path_prev_dot = dot_c;

    // A ship that has hardly moved and is not yet close cannot have arrived, so the point is not
    // advanced.
    if (dist_c >= 5.0f && vec3d_dist(&objp->pos, &objp->last_pos) <= 0.1f) {
        return dist_c;
    }
    const float allowance = objp->radius + 5.0f;
    // The last two points of a docking run need an approach to within 5 units, where others allow
    // the ship's radius on top. Passing the point between two frames still uses the larger
    // allowance.
    const bool dock_tail = docking && aip->path_current - first >= aip->path_count - 2;
    if (reached_point(objp, &c, dist_c, dock_tail ? 5.0f : allowance, allowance)) {
        aip->path_current += aip->path_step;
        // The ends turn the ship round instead of running off the run.
        if (aip->path_current > last) {
            aip->path_current = last;
            aip->path_step = -1;
        } else if (aip->path_current < first) {
            aip->path_current = first;
            aip->path_step = 1;
        }
    }
    return dist_c;
}

// ------------------------------------------------------------------ waypoints

namespace {

// The speed limit that keeps a wing flying waypoints together.
float wing_speed_limit(object *objp, const ship *shipp, const ai_info *aip)
{
    if (shipp->wingnum < 0) {
        return 9999.9f;
    }
    float slowest = shipp->current_max_speed;
    for (ship_obj *so : ship_objs()) {
        object *o = ship_obj_object(so);
        const ship *s = ship_of_object(o);
        const ai_info *other = ai_nav_record_of(o);
        if (!s || !other || other->mode != AI_MODE_WAYPOINTS || other->wing_index != aip->wing_index) {
            continue;
        }
        float speed = s->current_max_speed;
        if (obj_is_docked(o)) {
            const float total = dock_total_mass(o);
            if (total > 0.0f) {
                // A docked ship counts as slower by its share of the group's mass: speed 60 with
                // mass 100 out of 300 counts as 20.
                speed *= o->phys_info.mass / total;
            }
        }
        // A ship whose own maximum is 5 or less is left out, so one nearly immobile member does
        // not stop the wing.
        if (s->current_max_speed > 5.0f && speed < slowest) {
            slowest = speed;
        }
    }
    (void)objp;
    return 0.9f * slowest;
}

// The goal handling when a list is done or a ship reached: a wing ship
// without a goal of its own stops; a wing goal leaves the whole wing; any
// other goal is finished. Returns the name the log entry carries (null:
// none).
const char *finish_goal(object *objp, ship *shipp, ai_info *aip)
{
    (void)objp;
    if (shipp->wingnum >= 0 && shipp->wingnum < MAX_WINGS) {
        if (aip->active_goal_index == GOAL_NO_ACTIVE || aip->active_goal_index == GOAL_ACTIVE_RESERVED) {
            aip->mode = AI_MODE_NONE;
            return nullptr;
        }
        if (aip->active_goal_index >= 0 && aip->active_goal_index < MAX_AI_GOALS) {
            // A copy, not a reference: the withdrawal empties the matching goal slots, this ship's
            // among them, while it still needs the goal to compare with.
            const ai_goal goal = aip->goals[aip->active_goal_index];
            if (goal.source == GOAL_SOURCE_MISSION_WING || goal.source == GOAL_SOURCE_ORDER_WING) {
                ai_wing_goal_withdraw(shipp->wingnum, &goal);
                return Wings[shipp->wingnum].name;
            }
        }
    }
    ai_active_goal_done(aip);
    return shipp->ship_name;
}

// Steering, throttle and the arrival test shared by waypoints and flying to
// a ship; true on arrival.
bool fly_to_point(object *objp, ship *shipp, ai_info *aip, const vec3d *target, float frametime)
{
    const float dist = vec3d_dist_quick(&objp->pos, target);
    vec3d heading, slide;
    bool has_slide;
    heading_and_slide(objp, &heading, &slide, &has_slide);

    int m = 1;
    if (aip->wing_index >= 0 && aip->wing_index < MAX_WINGS) {
        // Larger wings turn more gently: with four ships present m is 2, which makes the turn time
        // six times the class value instead of three.
        m = (Wings[aip->wing_index].present_count + 1) / 2;
    }
    const float turn_time = 3.0f * turn_time_of(shipp) * (float)m;

    bool carried = false;
    if (Autopilot_engaged && (ship_get_class_flags(shipp) & SCF_BIG_SHIP)) {
        carried = (shipp->flags2 & SHIP2_NAV_CARRY_STATUS) != 0 ||
                  (shipp->wingnum >= 0 && shipp->wingnum < MAX_WINGS && (Wings[shipp->wingnum].flags & WF_NAV_CARRY));
    }
    if (carried) {
        // While carried along by the autopilot, the ship aims far ahead of itself along the
        // player's velocity. It therefore flies parallel to the player and not at the target.
        vec3d ahead = objp->pos;
        if (player_obj) {
            vec3d_add_scaled(&ahead, &player_obj->phys_info.vel, 1000.0f);
        }
        ai_turn_towards_point(&ahead, objp, frametime, turn_time, has_slide ? &slide : nullptr, nullptr, 0.0f, 0,
                              nullptr, 0);
    } else if (dist > 0.1f) {
        ai_turn_towards_point(target, objp, frametime, turn_time, has_slide ? &slide : nullptr, nullptr, 0.0f, 0,
                              nullptr, 0);
    }

    const float prev = aip->path_prev_dot;
    const float dot = dot_toward(&heading, &objp->pos, target);
    aip->path_prev_dot = dot;

    float throttle;
    if (objp->phys_info.speed < 0.0f) {
        throttle = 0.03125f;
    } else if (prev <= dot + 0.01f) {
        if (dist >= 100.0f) {
            float k;
            if (dist >= 250.0f) {
                k = dot > 0.0f ? dot * dot : dot;
            } else {
                k = dot * dot * dot;
            }
            // Far from the target a poorly aligned ship keeps this minimum, which also replaces a
            // negative factor, so it goes on moving while it turns.
            if (dist > 2.0f * objp->radius + 100.0f && dot < 0.2f) {
                k = 0.2f;
            }
            const float divisor = (ship_get_class_flags(shipp) & SCF_SMALL_SHIP) ? 5.0f : 10.0f;
            // At 300 units and perfect alignment a small ship is given a speed of 60 and another
            // 30.
            throttle = speed_to_throttle(shipp, dist * k / divisor);
        } else if (fabsf(vec3d_dot(&objp->orient.fvec, &heading)) >= 0.9f) {
            // The closer the ship, the better it must be aligned to keep any thrust: the limit is
            // 0.93 at 50 units and nears 0.98 at the target. Below it the throttle is cut.
            throttle = dot < 0.88f + 0.1f * (100.0f - dist) / 100.0f ? 0.0f : 0.5f * dot * dot;
        } else {
            throttle = 0.0f;
        }
    } else {
        throttle = speed_to_throttle(shipp, 0.95f * objp->phys_info.speed);
    }
    ai_set_throttle(aip, throttle);

    float limit = wing_speed_limit(objp, shipp, aip);
    // A cap set on the ship replaces the wing limit entirely, even when it is higher.
    if (aip->waypoint_speed_cap > 0) {
        limit = (float)aip->waypoint_speed_cap;
    }
    if (limit < shipp->current_max_speed * aip->last_throttle) {
        ai_set_throttle(aip, speed_to_throttle(shipp, limit));
    }

    const float moved = vec3d_dist(&objp->pos, &objp->last_pos);
    if (dist >= 5.0f && moved <= 0.1f) {
        return false;
    }
    // The square root keeps large ships from arriving too early: radius 25 allows 10 units and
    // radius 400 only 25. The distance covered this frame is added for the direct test, so speed
    // does not carry a ship past unnoticed.
    const float allowance = sqrtf(objp->radius) + 5.0f;
    return reached_point(objp, target, dist, allowance + moved, allowance);
}

}  // namespace

void ai_waypoints(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return;
    }
    // An index of -1 stands for no list chosen yet; the ship then flies list 0 over and over.
    if (aip->waypoint_index == -1) {
        aip->flags |= AI_FLAG_WING_FORMATION;
        aip->flags &= ~AI_FLAG_OBJECT_FORMATION;
        aip->waypoint_list = 0;
        aip->waypoint_index = 0;
        aip->waypoint_repeat = 1;
        aip->waypoint_defaulted = 1;
        aip->mode = AI_MODE_WAYPOINTS;
    }
    // A list the mission does not hold, or an empty one, gives nothing to
    // fly to.
    if (aip->waypoint_list < 0 || aip->waypoint_list >= Num_waypoint_lists ||
        aip->waypoint_list >= MAX_WAYPOINT_LISTS) {
        aip->mode = AI_MODE_NONE;
        return;
    }
    const waypoint_list *list = &Waypoint_lists[aip->waypoint_list];
    const int count = list->count < MAX_WAYPOINTS_PER_LIST ? list->count : MAX_WAYPOINTS_PER_LIST;
    if (count <= 0) {
        aip->mode = AI_MODE_NONE;
        return;
    }
    if (aip->waypoint_index < 0 || aip->waypoint_index >= count) {
        // A finished once-only list, or an index from an older list.
        return;
    }
    if (!fly_to_point(objp, shipp, aip, &list->waypoints[aip->waypoint_index], frametime)) {
        return;
    }
    int next = aip->waypoint_index + 1;
    if (next >= count) {
        // Only the lowest bit of waypoint_repeat matters. Without it the goal is finished, and the
        // index is then stored equal to the count, which makes later calls return before steering.
        if (aip->waypoint_repeat & 1) {
            next = 0;
        } else {
            const char *name = finish_goal(objp, shipp, aip);
            // A wing ship without an active goal yields no name, so its list ends without a log
            // entry.
            if (name) {
                mission_log_add_entry(LOG_WAYPOINTS_DONE, name, list->name, -1);
            }
        }
    }
    aip->waypoint_index = next;
}

void ai_fly_to_ship(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return;
    }
    object *target = nullptr;
    // Searches all the slots and not just the active one, and takes the first whose named ship is
    // present. The lookup is repeated on each call, so a target that leaves is noticed.
    for (int i = 0; i < MAX_AI_GOALS && !target; i++) {
        const ai_goal *goal = &aip->goals[i];
        if (goal->mode != GOAL_FLY_TO_SHIP || !goal->target_name) {
            continue;
        }
        const int shipnum = ship_find_by_name(goal->target_name, 0);
        if (shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0) {
            target = &obj_array[Ships[shipnum].objnum];
        }
    }
    if (!target) {
        // No goal names a ship that is here: nothing to fly to.
        if (aip->active_goal_index >= 0 && aip->active_goal_index < MAX_AI_GOALS) {
            ai_active_goal_done(aip);
        }
        // Set after the goal is ended, so it overrides whatever mode the default behaviour may
        // have chosen.
        aip->mode = AI_MODE_NONE;
        return;
    }
    if (fly_to_point(objp, shipp, aip, &target->pos, frametime)) {
        // The returned name is not used: reaching a ship makes no log entry here, unlike the end
        // of a waypoint list.
        finish_goal(objp, shipp, aip);
    }
}

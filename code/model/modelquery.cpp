// Geometric questions about models (random vertices, distances to boxes,
// polygon counts), texture page-in and page-out, the debug drawing that the
// render flags ask for, and the console switches of the model code.

#include "bmpman/bmpman.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "math/staticrand.h"
#include "model/model.h"
#include "model/modelchunk.h"
#include "model/modelthrust.h"
#include "object/object.h"
#include "palman/palman.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <cfloat>
#include <cmath>
#include <strings.h>

// Model_texturing, Model_polys, Model_darkening_distance and Model_tiling are changed by the
// console commands at the end of the file; the queries and debug drawing here do not consult them.
int Model_texturing = 1;
int Model_polys = 1;
float Model_darkening_distance = 1500.0f;
int Model_tiling = 1;

// The value of the "skip" console command; nothing reads it.
static int Model_skip_value = 0;

namespace {

// Resolves a submodel number to its entry, or null when the model or the number is no good. A
// negative number stands for the root of detail level 0. The result points into the model's own
// array and is not a copy.
const submodel_info *query_submodel(const loaded_model *pm, int submodel_num)
{
    if (!pm || !pm->submodels || pm->submodel_count <= 0) {
        return nullptr;
    }
    if (submodel_num < 0) {
        // A model without detail levels yields -1 here, which the range check below turns into
        // null.
        submodel_num = pm->detail_level_count > 0 ? pm->detail_level_roots[0] : -1;
    }
    if (submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return nullptr;
    }
    return &pm->submodels[submodel_num];
}

// The model in its slot, or null when the number names no loaded model.
loaded_model *live_model(int model_num)
{
    // Must come before the slot is worked out: the remainder of a negative number is negative and
    // would be no valid slot.
    if (model_num < 0) {
        return nullptr;
    }
    loaded_model *pm = model_get_polymodel(model_num);
    // Numbers that differ by a multiple of MAX_LOADED_MODELS share a slot, so a slot in use is not
    // enough: the id comparison rejects an old number whose slot now holds another model.
    if (!pm || !model_slot_in_use(model_num % MAX_LOADED_MODELS) || pm->id != model_num) {
        return nullptr;
    }
    return pm;
}

// Polygons of one chunk list; -1 when the list reaches an unknown id.
int count_list_polys(const ubyte *block, int size, int offset)
{
    int count = 0;
    model_chunk_iter it;
    model_chunk_iter_init(&it, block, size, offset, MODEL_CHUNK_STOP_ALL);
    while (model_chunk_iter_next(&it)) {
        switch (it.id) {
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY:
            count++;
            break;
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            // Plain index order will do, since only the sum matters; the sublists need not be
            // visited in drawing order.
            for (int l = 0; l < MODEL_SORT_LIST_COUNT; l++) {
                // A list offset counts from the start of the sort chunk, hence it.offset is added;
                // 0 means there is no such list.
                if (sort.lists[l] != 0) {
                    const int sub = count_list_polys(block, size, it.offset + sort.lists[l]);
                    // A sublist that ends at an unknown id returns -1 and adds nothing, while
                    // counting goes on with the other lists.
                    if (sub > 0) {
                        count += sub;
                    }
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return it.stop == MODEL_CHUNK_STOP_AT_UNKNOWN ? -1 : count;
}

void page_in_map(const model_texture_map *map)
{
    // A negative handle means that no bitmap is loaded for this map.
    if (map->loaded_handle < 0) {
        return;
    }
    // A still image may carry a frame count of 0 or 1; both are paged in as one frame.
    bm_page_in_texture(map->loaded_handle, map->frame_count > 1 ? map->frame_count : 1);
    // Only a lock that succeeded is matched by an unlock.
    if (bm_lock(map->loaded_handle, 16, 8)) {
        bm_unlock(map->loaded_handle);
    }
}

void page_in_bitmap(int handle)
{
    if (handle < 0) {
        return;
    }
    bm_page_in_texture(handle, 1);
    if (bm_lock(handle, 16, 8)) {
        bm_unlock(handle);
    }
}

// Pages out one map in one of two ways. With release the bitmap itself is given up and the map
// forgets its handle; without it only the pixel data is freed and the handle stays, so page_in_map
// can bring the map back.
void page_out_map(model_texture_map *map, bool release)
{
    const int handle = map->loaded_handle;
    if (handle < 0) {
        return;
    }
    if (release) {
        // When bm_release reports failure both handles are kept as they were.
        if (bm_release(handle)) {
            // current_handle may name a different bitmap from the loaded one; it is cleared only
            // when it named the one just released.
            if (map->current_handle == handle) {
                map->current_handle = -1;
            }
            map->loaded_handle = -1;
        }
    } else {
        bm_free_pixel_data(handle);
    }
}

// ------------------------------------------------------------------ drawing

const int BOX_EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

void draw_line(const vec3d *a, const vec3d *b)
{
    // Both vertices start zeroed so that no field is indeterminate when they reach the rotate and
    // draw calls.
    vertex va, vb;
    memset((void *)&va, 0, sizeof(va));
    memset((void *)&vb, 0, sizeof(vb));
    r3d_rotate_vertex(&va, a);
    r3d_rotate_vertex(&vb, b);
    r3d_draw_line(&va, &vb);
}

// Expects corners 0 to 3 in order round one face and 4 to 7 round the opposite one, with corner i
// joined to corner i + 4. Any other order would draw diagonals instead of edges.
void draw_box_edges(const vec3d corners[8])
{
    for (const auto &edge : BOX_EDGES) {
        draw_line(&corners[edge[0]], &corners[edge[1]]);
    }
}

void set_cull(bool on)
{
    // The graphics layer may leave this entry unset, in which case the call does nothing.
    if (gr_screen.gf_set_cull) {
        gr_screen.gf_set_cull(on);
    }
}

// Draws each path as spheres joined by lines. With htl the points go to the r3d htl calls as they
// are; otherwise draw_line rotates them first. Culling is off during the htl drawing and is
// switched on at the end, whatever it was before.
void draw_paths(const loaded_model *pm, bool htl)
{
    if (htl) {
        set_cull(false);
    }
    for (int i = 0; i < pm->path_count; i++) {
        const model_path_info *path = &pm->paths[i];
        for (int j = 0; j < path->point_count; j++) {
            const model_path_point *p = &path->points[j];
            // Points that list turrets are blue, the others red. The line drawn below takes the
            // colour of its later point.
            if (p->turret_count > 0) {
                gr_set_color(0, 0, 255);
            } else {
                gr_set_color(255, 0, 0);
            }
            if (htl) {
                r3d_draw_htl_sphere(&p->position, 0.5f);
            } else {
                r3d_draw_sphere_at_point(&p->position, 0.5f);
            }
            // The first point has no predecessor, so a path of n points gets n - 1 lines.
            if (j > 0) {
                if (htl) {
                    r3d_draw_htl_line(&path->points[j - 1].position, &p->position);
                } else {
                    draw_line(&path->points[j - 1].position, &p->position);
                }
            }
        }
    }
    if (htl) {
        set_cull(true);
    }
}

void draw_dock_points(const loaded_model *pm, bool htl)
{
    if (htl) {
        set_cull(false);
    }
    gr_set_color(0, 255, 0);
    for (int i = 0; i < pm->dock_count; i++) {
        const model_dock_point *dock = &pm->docks[i];
        // The slot count comes from the model and may exceed MAX_DOCK_SLOTS; the extra slots are
        // not drawn.
        const int slots = dock->slot_count < MAX_DOCK_SLOTS ? dock->slot_count : MAX_DOCK_SLOTS;
        for (int j = 0; j < slots; j++) {
            vec3d tip;
            vec3d_scale_add(&tip, &dock->points[j], &dock->normals[j], 10.0f);
            if (htl) {
                r3d_draw_htl_sphere(&dock->points[j], 2.0f);
                r3d_draw_htl_line(&dock->points[j], &tip);
            } else {
                r3d_draw_sphere_at_point(&dock->points[j], 2.0f);
                draw_line(&dock->points[j], &tip);
            }
        }
    }
    gr_set_color(0, 255, 255);
    for (int i = 0; i < pm->path_count; i++) {
        const model_path_info *path = &pm->paths[i];
        // Only the first four characters count and case does not matter, so "$Bay01" passes as
        // well as "$bay".
        if (strncasecmp(path->name, "$bay", 4) != 0) {
            continue;
        }
        // Starting at 1 pairs every point with the one before it; a path with fewer than two
        // points draws nothing.
        for (int j = 1; j < path->point_count; j++) {
            if (htl) {
                r3d_draw_htl_line(&path->points[j - 1].position, &path->points[j].position);
            } else {
                draw_line(&path->points[j - 1].position, &path->points[j].position);
            }
        }
    }
    if (htl) {
        set_cull(true);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries

// The two vertices picked by two draws of a random source (each (draw >> 5)
// mod the vertex count); the draws are made only when there is a vertex.
typedef int (*vertex_draw_fn)(void *ctx);

// Shared body of the random and the seeded pick, which differ only in the draw function and its
// ctx. The outputs are zeroed first, so each early return leaves them at the origin. The normals
// may be null, the two points may not.
static void model_submodel_two_points_drawn(int model_num, int submodel_num, vec3d *point1, vec3d *point2,
                                            vec3d *normal1, vec3d *normal2, vertex_draw_fn draw, void *ctx)
{
    *point1 = vmd_zero_vector;
    *point2 = vmd_zero_vector;
    if (normal1) {
        *normal1 = vmd_zero_vector;
    }
    if (normal2) {
        *normal2 = vmd_zero_vector;
    }
    const submodel_info *sm = query_submodel(model_get_polymodel(model_num), submodel_num);
    if (!sm || !sm->data) {
        return;
    }
    // The first vertex definitions of the top-level list, passing over the
    // other known chunks.
    model_chunk_iter it;
    model_chunk_iter_init(&it, sm->data, sm->data_size, 0, MODEL_CHUNK_STOP_ALL);
    model_defpoints def;
    // A list without vertex definitions leaves this zeroed, so the vertex count test after the
    // loop catches it.
    memset(&def, 0, sizeof(def));
    while (model_chunk_iter_next(&it)) {
        if (it.id == MODEL_CHUNK_DEFPOINTS) {
            model_chunk_defpoints(&it, &def);
            // Leaving the loop here also keeps the iterator on the definitions chunk, whose end is
            // needed for the normals below.
            break;
        }
    }
    // Also keeps the modulo below from dividing by zero.
    if (def.vertex_count <= 0) {
        return;  // no vertex to pick: the points stay at the origin
    }
    // Vertex i's first normal directly follows its position (a vertex without
    // normals reads the next vertex's position there, as the data lie).
    const int a = (draw(ctx) >> 5) % def.vertex_count;
    // With 20 vertices a draw of 1000 gives 1000 >> 5 = 31 and 31 % 20 = 11. The two draws are
    // independent, so both may pick the same vertex.
    const int b = (draw(ctx) >> 5) % def.vertex_count;
    const ubyte *pa = nullptr;
    const ubyte *pb = nullptr;
    const ubyte *p = def.data;
    // Entries vary in length, so a vertex can only be found by stepping over all those before it.
    for (int i = 0; i < def.vertex_count; i++) {
        if (i == a) {
            pa = p;
        }
        // Not an else branch: when a equals b, both pointers must be set in the same step.
        if (i == b) {
            pb = p;
        }
        // 12 bytes for the position and 12 for each normal: a vertex with two normals takes 36
        // bytes.
        p += 12 * (1 + def.normal_counts[i]);
    }
    *point1 = model_chunk_vec(pa);
    *point2 = model_chunk_vec(pb);
    // Within the chunk by validation unless it is the last vertex without normals.
    const ubyte *end = it.chunk + it.size;
    if (normal1 && pa + 24 <= end) {
        *normal1 = model_chunk_vec(pa + 12);
    }
    if (normal2 && pb + 24 <= end) {
        *normal2 = model_chunk_vec(pb + 12);
    }
}

static int model_draw_common(void *)
{
    return rand_counted();
}

// Successive seeds of the seeded generator, kept non-negative for the
// vertex pick.
static int model_draw_seeded(void *ctx)
{
    int *seed = (int *)ctx;
    // Without the mask a negative draw could give a negative index, which matches no vertex and
    // would leave the pointer null.
    return seeded_rand_int((*seed)++) & 0x7FFFFFFF;
}

void model_submodel_two_random_points(int model_num, int submodel_num, vec3d *point1, vec3d *point2, vec3d *normal1,
                                      vec3d *normal2)
{
    model_submodel_two_points_drawn(model_num, submodel_num, point1, point2, normal1, normal2, model_draw_common,
                                    nullptr);
}

// The first vertex comes from seed and the second from seed + 1. The increments act on the local
// parameter, so the caller's value is unchanged.
void model_submodel_two_seeded_points(int model_num, int submodel_num, int seed, vec3d *point1, vec3d *point2)
{
    model_submodel_two_points_drawn(model_num, submodel_num, point1, point2, nullptr, nullptr, model_draw_seeded,
                                    &seed);
}

// Moves the point into the box's frame, clamps it to the box and measures how far the clamp moved
// it. For a box from -5 to 5 on each axis, the local point (8, 0, 9) clamps to (5, 0, 5) and lies
// 5 away. A point in or on the box gives 0, and so does a submodel that cannot be found.
float model_distance_to_bbox(int model_num, int submodel_num, const matrix *orient, const vec3d *pos,
                             const vec3d *point)
{
    const submodel_info *sm = query_submodel(model_get_polymodel(model_num), submodel_num);
    if (!sm || !orient || !pos || !point) {
        return 0.0f;
    }
    vec3d rel, local;
    vec3d_sub(&rel, point, pos);
    vec3d_rotate(&local, &rel, orient);
    vec3d clamped = local;
    bool outside = false;
    const float lo[3] = {sm->box_min.x, sm->box_min.y, sm->box_min.z};
    const float hi[3] = {sm->box_max.x, sm->box_max.y, sm->box_max.z};
    // Pointers into clamped let the loop treat the axes alike while local keeps the unclamped
    // point for the distance.
    float *c[3] = {&clamped.x, &clamped.y, &clamped.z};
    for (int axis = 0; axis < 3; axis++) {
        if (*c[axis] < lo[axis]) {
            *c[axis] = lo[axis];
            outside = true;
        } else if (*c[axis] > hi[axis]) {
            *c[axis] = hi[axis];
            outside = true;
        }
    }
    return outside ? vec3d_dist(&local, &clamped) : 0.0f;
}

// Finds the face plane nearest to a point given in the model's frame. The planes are taken as
// unbounded. The result is negative on the inner side of the chosen plane and positive beyond it:
// with a box from -5 to 5 on each axis, the point (4, 0, 0) is nearest to the upper x plane and
// gives -1.
float model_bbox_face_distance(vec3d *closest, const vec3d *point, int model_num, int *inside, float offset)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (inside) {
        *inside = 0;
    }
    if (!pm || !point) {
        // Without a model the point itself serves as the closest one, so the caller still gets a
        // defined position.
        if (closest && point) {
            *closest = *point;
        }
        return 0.0f;
    }
    const float mins[3] = {pm->box_min.x, pm->box_min.y, pm->box_min.z};
    const float maxs[3] = {pm->box_max.x, pm->box_max.y, pm->box_max.z};
    const float p[3] = {point->x, point->y, point->z};
    // One bit per face, set while the point is strictly inside that face's plane. All six set,
    // 0x3f, means inside the box; a point exactly on a face therefore does not count as inside.
    int bits = 0;
    int best_face = -1;
    float best_t = 0.0f;
    // Faces run lower x, upper x, lower y, upper y, lower z, upper z, so face / 2 is the axis and
    // an odd number is the upper side.
    for (int face = 0; face < 6; face++) {
        const int axis = face / 2;
        const bool upper = (face & 1) != 0;
        // A ray along the face's outward normal meets its plane after t.
        const float t = upper ? maxs[axis] - p[axis] : p[axis] - mins[axis];
        if (t > 0.0f) {
            bits |= 1 << face;
        }
        // The strict comparison leaves a tie with the lower face number. The first face is taken
        // unconditionally, so best_face is valid after the loop.
        if (best_face < 0 || std::fabs(t) < std::fabs(best_t)) {
            best_face = face;
            best_t = t;
        }
    }
    if (closest) {
        const int axis = best_face / 2;
        const float sign = (best_face & 1) ? 1.0f : -1.0f;
        float q[3] = {p[0], p[1], p[2]};
        // Moves the point along the outward normal onto the plane and offset further. For x = 4
        // with the plane at 5 and an offset of 2, this gives 4 + (1 + 2) = 7.
        q[axis] += sign * (best_t + offset);
        closest->x = q[0];
        closest->y = q[1];
        closest->z = q[2];
    }
    if (inside) {
        *inside = bits == 0x3f ? 1 : 0;
    }
    return -best_t;
}

// World-space form of model_bbox_face_distance for ships: the point goes into the object's frame,
// the query runs there and the closest point is brought back. Other object types, or a ship
// without a model, give distance 0 and the point itself.
float object_bbox_face_distance(vec3d *closest, const object *objp, const vec3d *point, int *inside, float offset)
{
    int model_num = -1;
    // The instance is range-checked before it indexes Ships, and the class before it indexes
    // Ship_classes.
    if (objp && objp->type == OBJ_SHIP && objp->instance >= 0 && objp->instance < MAX_SHIPS) {
        const ship *shipp = &Ships[objp->instance];
        if (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes && shipp->ship_class < MAX_SHIP_CLASSES) {
            model_num = Ship_classes[shipp->ship_class].model_num;
        }
    }
    if (!objp || model_num < 0) {
        if (inside) {
            *inside = 0;
        }
        if (closest && point) {
            *closest = *point;
        }
        return 0.0f;
    }
    vec3d rel, local;
    vec3d_sub(&rel, point, &objp->pos);
    vec3d_rotate(&local, &rel, &objp->orient);
    vec3d local_closest;
    // Passes null when no closest point is wanted, so local_closest is filled exactly when it is
    // read below.
    const float d = model_bbox_face_distance(closest ? &local_closest : nullptr, &local, model_num, inside, offset);
    if (closest) {
        vec3d world;
        // Undoes the steps above in reverse: rotate out of the object's frame first, then add its
        // position.
        vec3d_unrotate(&world, &local_closest, &objp->orient);
        vec3d_add(closest, &world, &objp->pos);
    }
    return d;
}

// Unlike the other submodel queries here, a negative number is not taken as the detail root but
// gives 0.
int model_count_polys(int model_num, int submodel_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || !pm->submodels || submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return 0;
    }
    const submodel_info *sm = &pm->submodels[submodel_num];
    if (!sm->data) {
        return 0;
    }
    const int count = count_list_polys(sm->data, sm->data_size, 0);
    // An unknown id in the top-level list makes the count -1, which callers see as 0.
    return count > 0 ? count : 0;
}

// ---------------------------------------------------------------------------
// Textures

void model_page_in_textures(int model_num, int ship_class)
{
    loaded_model *pm = live_model(model_num);
    if (!pm) {
        return;
    }
    // A class outside the range leaves the current nondarkening list in force; a valid class
    // without colours of its own switches to the default list.
    if (ship_class >= 0 && ship_class < Num_ship_classes && ship_class < MAX_SHIP_CLASSES) {
        const ship_class_info *sip = &Ship_classes[ship_class];
        if (sip->nondarkening_count > 0) {
            palette_set_nondarkening_list(&sip->nondarkening_colors[0][0], sip->nondarkening_count);
        } else {
            palette_use_default_nondarkening_list();
        }
    }
    for (int i = 0; i < pm->texture_count && i < MAX_MODEL_TEXTURES; i++) {
        page_in_map(&pm->textures[i].base);
        page_in_map(&pm->textures[i].glow);
        page_in_map(&pm->textures[i].shine);
    }
    for (int i = 0; pm->glow_banks && i < pm->glow_bank_count; i++) {
        page_in_bitmap(pm->glow_banks[i].bitmap);
        page_in_bitmap(pm->glow_banks[i].nebula_bitmap);
    }
}

void model_page_out_textures(int model_num, bool release)
{
    loaded_model *pm = live_model(model_num);
    // A release is refused while the model is in use. Without release the pixel data may go even
    // then, because the handles remain.
    if (!pm || (release && pm->use_count > 0)) {
        return;
    }
    for (int i = 0; i < pm->texture_count && i < MAX_MODEL_TEXTURES; i++) {
        page_out_map(&pm->textures[i].base, release);
        page_out_map(&pm->textures[i].glow, release);
        page_out_map(&pm->textures[i].shine, release);
    }
    for (int i = 0; pm->glow_banks && i < pm->glow_bank_count; i++) {
        // Glow bank bitmaps are unloaded the same way whether or not release is set. Their handles
        // are kept, so model_page_in_textures can page them in again.
        if (pm->glow_banks[i].bitmap >= 0) {
            bm_unload(pm->glow_banks[i].bitmap);
        }
        if (pm->glow_banks[i].nebula_bitmap >= 0) {
            bm_unload(pm->glow_banks[i].nebula_bitmap);
        }
    }
}

// ---------------------------------------------------------------------------
// Debug drawing

void model_draw_bounding_box(int model_num, int submodel_num, uint flags)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || (flags & MRF_OUTLINE_NO_COLOR)) {
        return;
    }
    gr_set_color(128, 0, 0);
    r3d_draw_sphere_at_point(&vmd_zero_vector, 2.0f);
    // A negative number means the whole model: its eight octant boxes, which must have been set up
    // by model_octants_create, and the autocentre if it has one.
    if (submodel_num < 0) {
        for (int i = 0; i < 8; i++) {
            vec3d corners[8];
            model_box_corners(&pm->octants[i].box_min, &pm->octants[i].box_max, corners);
            draw_box_edges(corners);
        }
        if (pm->flags & MODEL_FLAG_AUTOCENTRE) {
            gr_set_color(255, 255, 255);
            r3d_draw_sphere_at_point(&pm->autocentre, pm->radius / MODEL_AUTOCENTRE_SPHERE_DIVISOR);
        }
        return;
    }
    if (!pm->submodels || submodel_num >= pm->submodel_count) {
        return;
    }
    const submodel_info *sm = &pm->submodels[submodel_num];
    // The centre of mass belongs to the model as a whole, so it is shown only with a submodel that
    // has no parent.
    if (sm->parent < 0) {
        gr_set_color(0, 128, 0);
        r3d_draw_sphere_at_point(&pm->mass_centre, 1.0f);
    }
    gr_set_color(0, 0, 128);
    r3d_draw_sphere_at_point(&sm->geometric_centre, 0.9f);
    gr_set_color(128, 128, 128);
    draw_box_edges(sm->box_corners);
}

void model_draw_paths(int model_num, uint flags)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (pm && !(flags & MRF_OUTLINE_NO_COLOR)) {
        draw_paths(pm, false);
    }
}

void model_draw_paths_htl(int model_num, uint flags)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (pm && !(flags & MRF_OUTLINE_NO_COLOR)) {
        draw_paths(pm, true);
    }
}

void model_draw_dock_points(int model_num, uint flags)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (pm && !(flags & MRF_OUTLINE_NO_COLOR)) {
        draw_dock_points(pm, false);
    }
}

void model_draw_dock_points_htl(int model_num, uint flags)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (pm && !(flags & MRF_OUTLINE_NO_COLOR)) {
        draw_dock_points(pm, true);
    }
}

void model_draw_shield_mesh(int model_num, uint flags)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (!pm) {
        return;
    }
    // The outline colour is set before the flag is tested, so it changes even when nothing is
    // drawn.
    model_set_outline_color(255, 255, 255);
    if (flags & MRF_OUTLINE_NO_COLOR) {
        return;
    }
    gr_set_color(0, 0, 200);
    for (int i = 0; pm->shield_faces && i < pm->shield_face_count; i++) {
        const model_shield_face *face = &pm->shield_faces[i];
        const vec3d *v[3] = {&pm->shield_vertices[face->vertices[0]], &pm->shield_vertices[face->vertices[1]],
                             &pm->shield_vertices[face->vertices[2]]};
        // Faces turned away from the viewer are skipped. An edge shared by two visible faces is
        // drawn twice.
        if (!r3d_check_normal_facing(v[0], &face->normal)) {
            continue;
        }
        draw_line(v[0], v[1]);
        draw_line(v[1], v[2]);
        draw_line(v[2], v[0]);
    }
}

// ---------------------------------------------------------------------------
// Console switches

CONSOLE_COMMAND(skip, nullptr)
{
    console_get_arg(CONSOLE_ARG_INT);
    Model_skip_value = console_arg_int;
}

CONSOLE_COMMAND(Arcs, "Toggles Interp_lightning")
{
    console_standard_bool("Arcs", "Interp_lightning", &Interp_lightning);
}

CONSOLE_COMMAND(model_texturing, "Toggles Model_texturing")
{
    console_standard_bool("model_texturing", "Model_texturing", &Model_texturing);
}

CONSOLE_COMMAND(model_polys, "Toggles Model_polys")
{
    console_standard_bool("model_polys", "Model_polys", &Model_polys);
}

CONSOLE_COMMAND(model_darkening, "Makes models darker with distance")
{
    // Help and status requests return before an argument is read, so neither changes the distance.
    if (console_help) {
        console_printf("Usage: model_darkening float\n");
        return;
    }
    if (console_status) {
        console_printf("model_darkening = %.1f\n", Model_darkening_distance);
        return;
    }
    console_get_arg(CONSOLE_ARG_FLOAT);
    Model_darkening_distance = console_arg_float;
}

CONSOLE_COMMAND(tiling, nullptr)
{
    // Takes no argument: each use flips the switch between 0 and 1 and prints the new state.
    Model_tiling = !Model_tiling;
    console_printf("%s", Model_tiling ? "Tiled textures\n" : "Non-tiled textures\n");
}

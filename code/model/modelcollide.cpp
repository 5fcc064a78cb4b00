// Model collision: a segment, an endless ray or a moving sphere against the
// polygons of a model's submodels (walked in each submodel's own frame, with
// the angles and blown-off marks currently in the shared model) or against
// its shield mesh, octant by octant.
//
// One query at a time: the walk keeps the query, the model, the submodel
// being tested, its world frame and the segment in that frame in module
// state, so model_collide must not be re-entered.

#include "math/fvi.h"
#include "math/vecmat.h"
#include "model/model.h"
#include "model/modelchunk.h"
#include "model/modeloctant.h"

#include <cfloat>

// Largest corner count of a polygon that collision looks at; larger ones
// are passed over.
#define MC_MAX_POLYGON_CORNERS 25

// References to the vertex positions of the vertex-definition chunk being
// walked, indexed by vertex number: byte pointers into the data block, read
// through the chunk readers (the block promises no alignment).
static const ubyte **Mc_point_list = nullptr;
static int Mc_point_capacity = 0;
static int Mc_point_count = 0;  // vertices of the last vertex-definition chunk
static bool Mc_point_list_registered = false;

// Walk state of the one query in progress.
struct mc_walk_state {
    model_collision_query *query;
    loaded_model *pm;
    int submodel;          // submodel being tested
    vec3d frame_position;  // its world position
    matrix frame_orientation;
    vec3d local_start;  // the segment in the submodel's frame
    vec3d local_end;
    vec3d local_dir;
    float world_length;  // |end - start|
};

static mc_walk_state Mc;

// One polygon as the face tests see it.
struct mc_face {
    int count;
    const vec3d *const *verts;
    vec3d normal;
    vec3d centre;          // a point of its plane
    const uv_pair *uvs;    // null for a flat polygon or a shield face
    int texture;           // texture slot of a textured polygon, -1 otherwise
    const void *chunk;     // the polygon chunk; null for a shield face
};

static void mc_free_points()
{
    Mc_point_list = (const ubyte **)mem_free(Mc_point_list);
    Mc_point_capacity = 0;
    Mc_point_count = 0;
}

void model_collide_ensure_points(int count)
{
    if (!Mc_point_list_registered) {
        Mc_point_list_registered = true;
        atexit(mc_free_points);
    }
    if (count <= Mc_point_capacity && Mc_point_list) {
        return;
    }
    if (count < 1) {
        count = 1;
    }
    // Contents are not kept: each vertex-definition chunk fills the list anew.
    mem_free(Mc_point_list);
    Mc_point_list = (const ubyte **)mem_alloc(sizeof(const ubyte *) * (size_t)count, 1);
    Verify(Mc_point_list != NULL);
    Mc_point_capacity = count;
    Mc_point_count = 0;
}

// ------------------------------------------------------------ frames, boxes

// True when the local ray (no end) meets the box, grown by the sphere radius
// on every side for a moving sphere; hit (may be null) gets the entry point.
static bool mc_ray_meets_box(const vec3d *box_min, const vec3d *box_max, vec3d *hit)
{
    vec3d lo = *box_min;
    vec3d hi = *box_max;
    if (Mc.query->flags & MC_SWEPT_SPHERE) {
        const float r = Mc.query->sphere_radius;
        lo.x -= r;
        lo.y -= r;
        lo.z -= r;
        hi.x += r;
        hi.y += r;
        hi.z += r;
    }
    vec3d entry;
    return ray_box_intersect(&lo, &hi, &Mc.local_start, &Mc.local_dir, hit ? hit : &entry) != 0;
}

// The world frame of a submodel from the model's frame: every offset and
// angle of the chain below the root, as the renderer places it.
static void mc_submodel_frame(const loaded_model *pm, int submodel, const matrix *orient, const vec3d *pos,
                              matrix *out_orient, vec3d *out_pos)
{
    const submodel_info *sm = &pm->submodels[submodel];
    if (sm->parent < 0 || sm->parent >= pm->submodel_count) {
        *out_orient = *orient;
        *out_pos = *pos;
        return;
    }
    matrix parent_orient;
    vec3d parent_pos;
    mc_submodel_frame(pm, sm->parent, orient, pos, &parent_orient, &parent_pos);
    vec3d offset;
    vec3d_unrotate(&offset, &sm->offset, &parent_orient);
    vec3d_add(out_pos, &parent_pos, &offset);
    matrix turn;
    matrix_from_angles(&turn, &sm->angles);
    matrix_multiply(out_orient, &parent_orient, &turn);
}

// ------------------------------------------------------------- face tests

// Records a hit on a polygon face (not an edge) at fraction t.
static void mc_record_face_hit(const mc_face *face, float t, const vec3d *point, float u, float v)
{
    model_collision_query *q = Mc.query;
    q->hit_distance = t;
    q->hit_local = *point;
    q->hit_submodel = Mc.submodel;
    q->hit_normal = face->normal;
    q->hit_on_edge = 0;
    if (face->texture >= 0) {
        q->hit_u = u;
        q->hit_v = v;
        q->hit_texture = Mc.pm->textures[face->texture].base.current_handle;
        q->hit_textured_polygon = face->chunk;
        q->hit_flat_polygon = nullptr;
    } else {
        // A nearer flat polygon must not keep the texture of a farther hit.
        q->hit_texture = -1;
        q->hit_flat_polygon = face->chunk;
        q->hit_textured_polygon = nullptr;
    }
    q->hit_count++;
}

// Ray (or segment) against one polygon; 1 when a hit was recorded.
static int mc_ray_face(const mc_face *face)
{
    model_collision_query *q = Mc.query;
    if (vec3d_dot(&face->normal, &Mc.local_dir) > 0.0f) {
        return 0;  // back face
    }
    vec3d point;
    const float t = ray_plane_intersect(&point, &face->centre, &face->normal, &Mc.local_start, &Mc.local_dir, 0.0f);
    if (t < 0.0f) {
        return 0;
    }
    if (t > 1.0f && !(q->flags & MC_INFINITE_RAY)) {
        return 0;
    }
    // The earlier hit wins ties.
    if (q->hit_count > 0 && !(t < q->hit_distance)) {
        return 0;
    }
    float u = 0.0f;
    float v = 0.0f;
    if (!point_in_polygon(&point, face->count, face->verts, &face->normal, &u, &v, face->uvs)) {
        return 0;
    }
    mc_record_face_hit(face, t, &point, u, v);
    return 1;
}

// Moving sphere against one polygon, its face first, then its edges;
// 1 when a hit was recorded.
static int mc_sphere_face(const mc_face *face)
{
    model_collision_query *q = Mc.query;
    if (vec3d_dot(&face->normal, &Mc.local_dir) > 0.0f) {
        return 0;  // back face
    }
    const float radius = q->sphere_radius;
    float t = 0.0f;
    float inside = 0.0f;
    // The sweep writes the touching point only for a contact that begins
    // strictly inside the move; start from the projection for the others.
    vec3d touch;
    vec3d_project_onto_plane(&touch, &Mc.local_start, &face->normal, &face->centre);
    if (!sphere_sweep_plane(&touch, &Mc.local_start, &Mc.local_dir, radius, &face->normal, &face->centre, &t,
                            &inside)) {
        return 0;
    }
    if (t >= 0.0f && t <= 1.0f && (q->hit_count == 0 || t < q->hit_distance)) {
        float u = 0.0f;
        float v = 0.0f;
        if (point_in_polygon(&touch, face->count, face->verts, &face->normal, &u, &v, face->uvs)) {
            mc_record_face_hit(face, t, &touch, u, v);
            return 1;
        }
    }
    if (t > 1.0f || t + inside < 0.0f) {
        return 0;
    }

    vec3d edge_point;
    float edge_t = 0.0f;
    if (!sphere_sweep_polygon_edges(&edge_point, &Mc.local_start, &Mc.local_dir, radius, face->count, face->verts,
                                    &edge_t)) {
        return 0;
    }
    const bool record = q->hit_count == 0 || edge_t < q->hit_distance;
    q->hit_count++;
    if (!record) {
        return 0;
    }
    // The normal of a face hit stays: an edge has none of its own.
    q->hit_distance = edge_t;
    q->hit_local = edge_point;
    q->hit_submodel = Mc.submodel;
    q->hit_on_edge = 1;
    if (face->texture >= 0) {
        q->hit_texture = Mc.pm->textures[face->texture].base.current_handle;
        q->hit_textured_polygon = face->chunk;
        q->hit_flat_polygon = nullptr;
    } else {
        q->hit_texture = -1;
        q->hit_flat_polygon = face->chunk;
        q->hit_textured_polygon = nullptr;
    }
    return 1;
}

// ------------------------------------------------------------- shield mesh

// The shield faces of the octants the local ray crosses. A ray stops at the
// first face it meets in octant and list order; a moving sphere keeps the
// nearest face of all.
static void mc_collide_shield()
{
    model_collision_query *q = Mc.query;
    loaded_model *pm = Mc.pm;
    const bool sphere = (q->flags & MC_SWEPT_SPHERE) != 0;
    float best = FLT_MAX;

    vec3d outer_min, outer_max;
    model_shield_outer_box(pm, &outer_min, &outer_max);
    if (!mc_ray_meets_box(&outer_min, &outer_max, nullptr)) {
        return;
    }
    for (int o = 0; o < 8; o++) {
        const model_octant *oct = &pm->octants[o];
        vec3d box_min, box_max;
        model_octant_box_within(pm, o, &outer_min, &outer_max, &box_min, &box_max);
        if (!mc_ray_meets_box(&box_min, &box_max, nullptr)) {
            continue;
        }
        for (int k = 0; k < oct->shield_face_count; k++) {
            const model_shield_face *sf = oct->shield_faces[k];
            if (vec3d_dot(&sf->normal, &Mc.local_dir) > 0.0f) {
                continue;
            }
            const int face_index = (int)(sf - pm->shield_faces);
            const vec3d *corners[3];
            for (int c = 0; c < 3; c++) {
                corners[c] = &pm->shield_vertices[sf->vertices[c]];
            }

            if (!sphere) {
                vec3d point;
                const float t = ray_plane_intersect(&point, corners[0], &sf->normal, &Mc.local_start, &Mc.local_dir,
                                                    0.0f);
                if (t >= 0.0f && (t <= 1.0f || (q->flags & MC_INFINITE_RAY)) &&
                    point_in_polygon(&point, 3, corners, &sf->normal, nullptr, nullptr, nullptr)) {
                    q->hit_distance = t;
                    q->hit_local = point;
                    q->hit_normal = sf->normal;
                    q->hit_shield_face = face_index;
                    q->hit_submodel = -1;
                    q->hit_count++;
                    return;
                }
                continue;
            }

            mc_face face;
            face.count = 3;
            face.verts = corners;
            face.normal = sf->normal;
            face.centre = *corners[0];
            face.uvs = nullptr;
            face.texture = -1;
            face.chunk = nullptr;
            if (mc_sphere_face(&face) && q->hit_distance < best) {
                q->hit_shield_face = face_index;
                q->hit_submodel = -1;
                q->hit_count++;
                best = q->hit_distance;
            }
        }
    }
}

// ------------------------------------------------------ submodel data walk

// Vertex definitions: the references of this chunk's vertices.
static void mc_vertex_definitions(const model_chunk_iter *it)
{
    model_defpoints def;
    model_chunk_defpoints(it, &def);
    if (def.vertex_count > Mc_point_capacity || !Mc_point_list) {
        model_collide_ensure_points(def.vertex_count);
    }
    model_chunk_defpoints_tables(&def, Mc_point_list, nullptr);
    Mc_point_count = def.vertex_count;
}

// A flat or textured polygon against the ray or the moving sphere.
static void mc_polygon(const model_chunk_iter *it)
{
    const model_collision_query *q = Mc.query;
    model_poly poly;
    model_chunk_poly(it, &poly);
    if (poly.corner_count < 0 || poly.corner_count > MC_MAX_POLYGON_CORNERS) {
        return;
    }
    if (poly.textured) {
        if (poly.texture < 0 || poly.texture >= MAX_MODEL_TEXTURES) {
            return;
        }
        // Faces drawn without a bitmap ("invisible", thrusters) are not solid
        // unless the caller asks for them.
        if (Mc.pm->textures[poly.texture].base.current_handle < 0 && !(q->flags & MC_INVISIBLE_FACES)) {
            return;
        }
    }

    vec3d points[MC_MAX_POLYGON_CORNERS];
    const vec3d *verts[MC_MAX_POLYGON_CORNERS];
    uv_pair uvs[MC_MAX_POLYGON_CORNERS];
    for (int k = 0; k < poly.corner_count; k++) {
        model_poly_corner corner;
        model_chunk_poly_corner(&poly, k, &corner);
        if (corner.vertex < 0 || corner.vertex >= Mc_point_count) {
            return;
        }
        model_chunk_read_vec(Mc_point_list[corner.vertex], &points[k]);
        verts[k] = &points[k];
        uvs[k].u = corner.u;
        uvs[k].v = corner.v;
    }

    mc_face face;
    face.count = poly.corner_count;
    face.verts = verts;
    face.normal = poly.normal;
    face.centre = poly.centre;
    face.uvs = poly.textured ? uvs : nullptr;
    face.texture = poly.textured ? poly.texture : -1;
    face.chunk = poly.chunk;
    if (q->flags & MC_SWEPT_SPHERE) {
        mc_sphere_face(&face);
    } else {
        mc_ray_face(&face);
    }
}

// Walks one chunk list of the current submodel's data block. A bounding box
// the ray misses skips the rest of its list; a sort chunk's lists are walked
// pre-list, back, on-plane, front, post-list.
static void mc_walk_list(model_chunk_iter *it, int depth)
{
    while (model_chunk_iter_next(it)) {
        switch (it->id) {
        case MODEL_CHUNK_DEFPOINTS:
            mc_vertex_definitions(it);
            break;
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY:
            mc_polygon(it);
            break;
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(it, &sort);
            if (Mc.pm->version >= MODEL_CHUNK_SORT_BOX_VERSION && sort.has_box &&
                !mc_ray_meets_box(&sort.box_min, &sort.box_max, nullptr)) {
                break;
            }
            if (depth >= MODEL_CHUNK_MAX_DEPTH) {
                break;
            }
            for (int k = 0; k < MODEL_SORT_LIST_COUNT; k++) {
                if (sort.lists[MODEL_SORT_WALK_ORDER[k]] == 0) {
                    continue;
                }
                model_chunk_iter sub;
                model_chunk_iter_sublist(&sub, it, &sort, MODEL_SORT_WALK_ORDER[k], MODEL_CHUNK_STOP_UNKNOWN);
                mc_walk_list(&sub, depth + 1);
            }
            break;
        }
        case MODEL_CHUNK_BOUNDBOX: {
            vec3d box_min;
            vec3d box_max;
            model_chunk_boundbox(it, &box_min, &box_max);
            if (!mc_ray_meets_box(&box_min, &box_max, nullptr)) {
                return;
            }
            break;
        }
        default:
            return;
        }
    }
}

// ------------------------------------------------------------ submodels

static void mc_collide_submodel(int s, const matrix *orient, const vec3d *pos)
{
    model_collision_query *q = Mc.query;
    loaded_model *pm = Mc.pm;
    if (s < 0 || s >= pm->submodel_count) {
        return;
    }
    const submodel_info *sm = &pm->submodels[s];

    Mc.submodel = s;
    Mc.frame_orientation = *orient;
    Mc.frame_position = *pos;
    vec3d rel;
    vec3d_sub(&rel, q->ray_start, pos);
    vec3d_rotate(&Mc.local_start, &rel, orient);
    vec3d_sub(&rel, q->ray_end, pos);
    vec3d_rotate(&Mc.local_end, &rel, orient);
    vec3d_sub(&Mc.local_dir, &Mc.local_end, &Mc.local_start);

    if (pm->detail_level_count > 0 && s == pm->detail_level_roots[0]) {
        // The shield mesh reaches past the hull's box: it has its own box test.
        if ((q->flags & MC_TEST_SHIELD) && pm->shield_face_count > 0) {
            mc_collide_shield();
            return;
        }
        if (!mc_ray_meets_box(&pm->box_min, &pm->box_max, nullptr)) {
            return;
        }
    }
    if (!(q->flags & MC_TEST_MODEL)) {
        return;
    }

    vec3d box_point;
    if (mc_ray_meets_box(&sm->box_min, &sm->box_max, &box_point)) {
        if (q->flags & MC_BOX_ONLY) {
            const float d = vec3d_dist(&box_point, &Mc.local_start);
            if (d >= 0.0f && ((q->flags & MC_INFINITE_RAY) || d <= Mc.world_length) &&
                (q->hit_count == 0 || d < q->hit_distance)) {
                q->hit_distance = d;
                q->hit_local = box_point;
                q->hit_submodel = s;
                q->hit_texture = -1;
                q->hit_count++;
            }
        } else if (sm->data && sm->data_size > 0) {
            // No vertex references carry over from another block.
            Mc_point_count = 0;
            model_chunk_iter it;
            model_chunk_iter_init(&it, sm->data, sm->data_size, 0, MODEL_CHUNK_STOP_UNKNOWN);
            mc_walk_list(&it, 0);
        }
    }

    if ((q->flags & MC_ONE_SUBMODEL) || sm->child_count <= 0) {
        return;
    }

    // Every child starts from this submodel's frame, whatever the walk of an
    // earlier sibling left in the state.
    const matrix my_orient = *orient;
    const vec3d my_pos = *pos;
    int guard = pm->submodel_count;
    for (int c = sm->first_child; c >= 0 && c < pm->submodel_count && guard-- > 0;
         c = pm->submodels[c].next_sibling) {
        const submodel_info *child = &pm->submodels[c];
        if (child->blown_off) {
            continue;
        }
        vec3d offset;
        vec3d_unrotate(&offset, &child->offset, &my_orient);
        vec3d child_pos;
        vec3d_add(&child_pos, &my_pos, &offset);
        matrix turn;
        matrix_from_angles(&turn, &child->angles);
        matrix child_orient;
        matrix_multiply(&child_orient, &my_orient, &turn);
        mc_collide_submodel(c, &child_orient, &child_pos);
    }
}

// ------------------------------------------------------------------ query

int model_collide(model_collision_query *query)
{
    query->hit_count = 0;
    query->hit_shield_face = -1;
    query->hit_texture = -1;
    query->hit_on_edge = 0;
    query->hit_flat_polygon = nullptr;
    query->hit_textured_polygon = nullptr;

    if ((query->flags & MC_TEST_SHIELD) && (query->flags & MC_TEST_MODEL)) {
        Error("Checking both shield and model!\n");
    }

    loaded_model *pm = model_get_polymodel(query->model_num);
    if (!pm || !pm->submodels || pm->submodel_count <= 0) {
        return 0;
    }

    memset(&Mc, 0, sizeof(Mc));
    Mc.query = query;
    Mc.pm = pm;
    Mc.world_length = vec3d_dist(query->ray_start, query->ray_end);

    const bool chosen_submodel = (query->flags & (MC_ONE_SUBMODEL | MC_SUBMODEL_TREE)) != 0;
    int start;
    float radius;
    if (chosen_submodel) {
        start = query->submodel_num;
        if (start < 0 || start >= pm->submodel_count) {
            return 0;
        }
        radius = pm->submodels[start].radius;
    } else {
        if (pm->detail_level_count < 1) {
            return 0;
        }
        start = pm->detail_level_roots[0];
        if (start < 0 || start >= pm->submodel_count) {
            return 0;
        }
        radius = pm->radius;
    }

    // The frame the start submodel is tested in: the caller's own for a single
    // submodel; for a submodel tree the caller gives the model's frame, so the
    // submodel is placed through its chain as the hit point is placed below.
    matrix start_orient = *query->orientation;
    vec3d start_pos = *query->position;
    if ((query->flags & MC_SUBMODEL_TREE) && !(query->flags & MC_ONE_SUBMODEL)) {
        mc_submodel_frame(pm, start, query->orientation, query->position, &start_orient, &start_pos);
    }

    // Bounding sphere first: most queries end here.
    int touched;
    if (query->flags & MC_SWEPT_SPHERE) {
        touched = segment_sphere_intersect(&query->hit_world, query->ray_start, query->ray_end, &start_pos,
                                           radius + query->sphere_radius);
    } else if (query->flags & MC_INFINITE_RAY) {
        touched = ray_sphere_intersect(&query->hit_world, query->ray_start, query->ray_end, &start_pos, radius);
    } else {
        touched = segment_sphere_intersect(&query->hit_world, query->ray_start, query->ray_end, &start_pos, radius);
    }
    if (!touched) {
        return 0;
    }

    if (query->flags & MC_SPHERE_ONLY) {
        query->hit_local = query->hit_world;
        query->hit_submodel = start;
        query->hit_count = 1;
        return 1;
    }

    if (chosen_submodel) {
        mc_collide_submodel(start, &start_orient, &start_pos);
    } else if (!pm->submodels[start].blown_off) {
        mc_collide_submodel(start, &start_orient, &start_pos);
    }

    if (query->hit_count == 0) {
        return 0;
    }
    if (query->flags & MC_ONE_SUBMODEL) {
        vec3d turned;
        vec3d_unrotate(&turned, &query->hit_local, query->orientation);
        vec3d_add(&query->hit_world, &turned, query->position);
    } else {
        model_submodel_point_to_world(&query->hit_world, &query->hit_local, query->model_num, query->hit_submodel,
                                      query->orientation, query->position);
    }
    return query->hit_count;
}

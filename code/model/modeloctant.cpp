// Model octants: the model's box split in eight at its centre, each listing
// the shield faces with a vertex inside it (the octant grown out to the
// shield mesh) and the hull polygons (of the
// detail-0 root only) whose centre lies inside it.

#include "model/model.h"
#include "model/modelchunk.h"
#include "model/modelinterp.h"
#include "model/modeloctant.h"

#include <vector>

namespace {

// Files up to this version store polygon centres and radii that are not
// the centre of the polygon's vertices: they are recomputed on load.
const int VERSION_RECOMPUTE_POLY_CENTRES = 2002;

// The octants (bit i: octant i) whose box holds p, bounds included, for
// octant boxes split at centre within [mn, mx]: octant i takes the upper
// half in x for bit 4 of i, in y for bit 2, in z for bit 1.
inline unsigned char octants_holding(const vec3d *p, const vec3d *mn, const vec3d *centre, const vec3d *mx)
{
    const unsigned char x = (unsigned char)(((p->x >= mn->x && p->x <= centre->x) ? 0x0f : 0) |
                                            ((p->x >= centre->x && p->x <= mx->x) ? 0xf0 : 0));
    const unsigned char y = (unsigned char)(((p->y >= mn->y && p->y <= centre->y) ? 0x33 : 0) |
                                            ((p->y >= centre->y && p->y <= mx->y) ? 0xcc : 0));
    const unsigned char z = (unsigned char)(((p->z >= mn->z && p->z <= centre->z) ? 0x55 : 0) |
                                            ((p->z >= centre->z && p->z <= mx->z) ? 0xaa : 0));
    return (unsigned char)(x & y & z);
}

// One walk of a chunk list: the centre references of its polygons in walk
// order (the order every octant lists them in). False when an unknown id
// ended the whole walk.
bool polygon_centres(const ubyte *block, int size, int offset, std::vector<const ubyte *> *centres)
{
    model_chunk_iter it;
    model_chunk_iter_init(&it, block, size, offset, MODEL_CHUNK_STOP_ALL);
    while (model_chunk_iter_next(&it)) {
        switch (it.id) {
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY:
            centres->push_back(it.chunk + 20);
            break;
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            for (int l : MODEL_SORT_WALK_ORDER) {
                if (sort.lists[l] != 0 && !polygon_centres(block, size, it.offset + sort.lists[l], centres)) {
                    return false;
                }
            }
            break;
        }
        default:
            break;  // vertex definitions and bounding boxes decide nothing here
        }
    }
    return it.stop != MODEL_CHUNK_STOP_AT_UNKNOWN;
}

// Old files: every polygon's centre becomes the average of its vertices
// and its radius the largest distance from there to a vertex, written back
// into the block so that every later reader sees the same values.
bool recompute_centres(ubyte *block, int size, int offset)
{
    model_chunk_iter it;
    model_chunk_iter_init(&it, block, size, offset, MODEL_CHUNK_STOP_ALL);
    while (model_chunk_iter_next(&it)) {
        switch (it.id) {
        case MODEL_CHUNK_DEFPOINTS: {
            model_defpoints def;
            model_chunk_defpoints(&it, &def);
            model_interp_ensure_buffers(def.vertex_count, def.normal_total, 0);
            model_chunk_defpoints_tables(&def, Interp_verts, Interp_norms);
            break;
        }
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY: {
            model_poly poly;
            model_chunk_poly(&it, &poly);
            if (poly.corner_count < 1) {
                break;
            }
            vec3d centre = vmd_zero_vector;
            for (int k = 0; k < poly.corner_count; k++) {
                model_poly_corner c;
                model_chunk_poly_corner(&poly, k, &c);
                const vec3d p = model_chunk_vec(Interp_verts[c.vertex]);
                vec3d_add_to(&centre, &p);
            }
            vec3d_scale(&centre, 1.0f / (float)poly.corner_count);
            float radius = 0.0f;
            for (int k = 0; k < poly.corner_count; k++) {
                model_poly_corner c;
                model_chunk_poly_corner(&poly, k, &c);
                const vec3d p = model_chunk_vec(Interp_verts[c.vertex]);
                const float d = vec3d_dist(&centre, &p);
                if (d > radius) {
                    radius = d;
                }
            }
            ubyte *chunk = block + it.offset;
            model_chunk_write_vec(chunk + 20, &centre);
            model_chunk_write_float(chunk + 32, radius);
            break;
        }
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            for (int l : MODEL_SORT_WALK_ORDER) {
                if (sort.lists[l] != 0 && !recompute_centres(block, size, it.offset + sort.lists[l])) {
                    return false;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return it.stop != MODEL_CHUNK_STOP_AT_UNKNOWN;
}

}  // namespace

void model_shield_outer_box(const loaded_model *pm, vec3d *outer_min, vec3d *outer_max)
{
    *outer_min = pm->box_min;
    *outer_max = pm->box_max;
    for (int v = 0; v < pm->shield_vertex_count && pm->shield_vertices; v++) {
        const vec3d *p = &pm->shield_vertices[v];
        outer_min->x = p->x < outer_min->x ? p->x : outer_min->x;
        outer_min->y = p->y < outer_min->y ? p->y : outer_min->y;
        outer_min->z = p->z < outer_min->z ? p->z : outer_min->z;
        outer_max->x = p->x > outer_max->x ? p->x : outer_max->x;
        outer_max->y = p->y > outer_max->y ? p->y : outer_max->y;
        outer_max->z = p->z > outer_max->z ? p->z : outer_max->z;
    }
}

void model_octant_box_within(const loaded_model *pm, int i, const vec3d *outer_min, const vec3d *outer_max,
                             vec3d *box_min, vec3d *box_max)
{
    vec3d centre;
    vec3d_avg(&centre, &pm->box_min, &pm->box_max);
    box_min->x = (i & 4) ? centre.x : outer_min->x;
    box_max->x = (i & 4) ? outer_max->x : centre.x;
    box_min->y = (i & 2) ? centre.y : outer_min->y;
    box_max->y = (i & 2) ? outer_max->y : centre.y;
    box_min->z = (i & 1) ? centre.z : outer_min->z;
    box_max->z = (i & 1) ? outer_max->z : centre.z;
}

void model_octants_create(loaded_model *pm)
{
    submodel_info *root = nullptr;
    if (pm->submodels && pm->detail_level_count > 0 && pm->detail_level_roots[0] >= 0 &&
        pm->detail_level_roots[0] < pm->submodel_count) {
        root = &pm->submodels[pm->detail_level_roots[0]];
        if (!root->data || root->data_size <= 0) {
            root = nullptr;
        }
    }
    if (root && pm->version <= VERSION_RECOMPUTE_POLY_CENTRES) {
        recompute_centres(root->data, root->data_size, 0);
    }

    // The hull is walked once for all eight octants.
    std::vector<const ubyte *> centres;
    if (root) {
        polygon_centres(root->data, root->data_size, 0, &centres);
    }

    vec3d outer_min, outer_max;
    model_shield_outer_box(pm, &outer_min, &outer_max);
    for (int i = 0; i < 8; i++) {
        model_octant *oct = &pm->octants[i];
        memset((void *)oct, 0, sizeof(*oct));
        model_octant_box_within(pm, i, &pm->box_min, &pm->box_max, &oct->box_min, &oct->box_max);
    }
    // Which octants hold each polygon's centre (bit i: octant i), and how
    // many polygons each octant gets. Octant 0's box runs from the box's
    // minimum to the split point, octant 7's from there to the maximum.
    const vec3d *split = &pm->octants[7].box_min;
    std::vector<unsigned char> in_octants(centres.size(), 0);
    int polygon_counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t n = 0; n < centres.size(); n++) {
        const vec3d centre = model_chunk_vec(centres[n]);
        const unsigned char mask = octants_holding(&centre, &pm->box_min, split, &pm->box_max);
        for (int i = 0; i < 8; i++) {
            polygon_counts[i] += (mask >> i) & 1;
        }
        in_octants[n] = mask;
    }

    // Shield faces with at least one vertex inside the octant grown to the
    // shield (bounds included).
    std::vector<unsigned char> face_octants;
    int face_counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (pm->shield_faces && pm->shield_face_count > 0) {
        std::vector<unsigned char> vertex_octants((size_t)pm->shield_vertex_count, 0);
        for (int v = 0; v < pm->shield_vertex_count; v++) {
            vertex_octants[(size_t)v] = octants_holding(&pm->shield_vertices[v], &outer_min, split, &outer_max);
        }
        face_octants.assign((size_t)pm->shield_face_count, 0);
        for (int f = 0; f < pm->shield_face_count; f++) {
            const model_shield_face *face = &pm->shield_faces[f];
            unsigned char mask = 0;
            for (int k = 0; k < 3; k++) {
                mask = (unsigned char)(mask | vertex_octants[(size_t)face->vertices[k]]);
            }
            face_octants[(size_t)f] = mask;
            for (int i = 0; i < 8; i++) {
                face_counts[i] += (mask >> i) & 1;
            }
        }
    }

    int filled[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; i++) {
        model_octant *oct = &pm->octants[i];
        if (face_counts[i] > 0) {
            oct->shield_faces = (model_shield_face **)mem_alloc(sizeof(model_shield_face *) * (size_t)face_counts[i]);
            oct->shield_face_count = face_counts[i];
        }
        if (polygon_counts[i] > 0) {
            oct->polygons = (const ubyte **)mem_alloc(sizeof(const ubyte *) * (size_t)polygon_counts[i]);
            oct->polygon_count = polygon_counts[i];
        }
    }
    for (size_t f = 0; f < face_octants.size(); f++) {
        for (int i = 0; i < 8; i++) {
            if (face_octants[f] & (1u << i)) {
                pm->octants[i].shield_faces[filled[i]++] = &pm->shield_faces[f];
            }
        }
    }
    // Each octant lists its polygons in walk order.
    for (int i = 0; i < 8; i++) {
        filled[i] = 0;
    }
    for (size_t n = 0; n < centres.size(); n++) {
        for (unsigned mask = in_octants[n]; mask != 0; mask &= mask - 1) {
            const int i = __builtin_ctz(mask);
            pm->octants[i].polygons[filled[i]++] = centres[n];
        }
    }
}

void model_octants_free(loaded_model *pm)
{
    for (int i = 0; i < 8; i++) {
        model_octant *oct = &pm->octants[i];
        oct->polygons = (const ubyte **)mem_free((void *)oct->polygons);
        oct->polygon_count = 0;
        oct->shield_faces = (model_shield_face **)mem_free(oct->shield_faces);
        oct->shield_face_count = 0;
    }
}

void model_find_octant(const vec3d *pnt, int model_num, const matrix *orient, const vec3d *pos,
                       loaded_model **model_out, int octants[4])
{
    loaded_model *pm = model_get_polymodel(model_num);
    if (model_out) {
        *model_out = pm;
    }
    vec3d local = *pnt;
    if (orient && pos) {
        vec3d rel;
        vec3d_sub(&rel, pnt, pos);
        vec3d_rotate(&local, &rel, orient);
    }
    int octant = 0;
    if (pm) {
        vec3d centre;
        vec3d_avg(&centre, &pm->box_min, &pm->box_max);
        octant = (local.x > centre.x ? 4 : 0) | (local.y > centre.y ? 2 : 0) | (local.z > centre.z ? 1 : 0);
    }
    if (octants) {
        octants[0] = octant;
        octants[1] = octant ^ 4;
        octants[2] = octant ^ 2;
        octants[3] = octant ^ 1;
    }
}

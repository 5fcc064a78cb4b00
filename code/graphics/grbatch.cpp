/*
 * Turns small textured quads into triangle pairs in a vertex array, so that a whole group goes to
 * r3d_draw_poly in one call. The geom_batcher functions own the storage, compute corners and write
 * each quad behind the triangles already queued. The batch functions on top keep one item per
 * texture in Batch_items: an add finds or appends the item, grows its arrays by one quad and then
 * queues into it. Drawing selects the item's texture, submits its vertices and sets the triangle
 * count to 0, while the arrays stay for the next frame.
 */
#include "graphics/grbatch.h"
#include "graphics/grbatch_internal.h"

#include "graphics/2d.h"
#include "render/3d.h"

#include <vector>

// ---------------------------------------------------------------------------
// Batcher storage

// New arrays of count vertices and pointers, the pointers aimed at the
// vertices and the vertices cleared. A failed allocation is fatal.
static void geom_batcher_new_arrays(geom_batcher *batcher, int count)
{
    // The callers below pass a count of at least 1, since they come here only with a positive
    // capacity or to enlarge one.
    vertex *vert = static_cast<vertex *>(mem_alloc(sizeof(vertex) * (size_t)count, 1));
    vertex **vert_list = static_cast<vertex **>(mem_alloc(sizeof(vertex *) * (size_t)count, 1));
    Verify((vert != NULL) && (vert_list != NULL));
    memset(static_cast<void *>(vert), 0, sizeof(vertex) * (size_t)count);
    for (int i = 0; i < count; i++) {
        vert_list[i] = &vert[i];
    }
    // The old pointers are overwritten without being freed, so the caller must have freed or saved
    // them.
    batcher->vert = vert;
    batcher->vert_list = vert_list;
}

// Gives the copy its own arrays. Batch_items copies its elements when the vector reallocates, and
// two batchers sharing arrays would both free them. The pointer list is rebuilt, since copied
// pointers would still aim at the vertices of the source.
geom_batcher::geom_batcher(const geom_batcher &other)
    : n_to_render(other.n_to_render), n_allocated(other.n_allocated), vert(nullptr), vert_list(nullptr)
{
    if (n_allocated > 0) {
        geom_batcher_new_arrays(this, n_allocated);
        memcpy(static_cast<void *>(vert), other.vert, sizeof(vertex) * (size_t)n_allocated);
    }
}

geom_batcher &geom_batcher::operator=(const geom_batcher &other)
{
    // Without this test a self-assignment would free the vertices that it is about to copy.
    if (this == &other) {
        return *this;
    }
    geom_batcher_free(this);
    n_to_render = other.n_to_render;
    n_allocated = other.n_allocated;
    if (n_allocated > 0) {
        geom_batcher_new_arrays(this, n_allocated);
        memcpy(static_cast<void *>(vert), other.vert, sizeof(vertex) * (size_t)n_allocated);
    }
    return *this;
}

geom_batcher::~geom_batcher()
{
    geom_batcher_free(this);
}

// Leaves n_allocated and n_to_render as they were. Code that goes on using the batcher must set
// them again, as the assignment operator and geom_batcher_allocate_vertices do.
void geom_batcher_free(geom_batcher *batcher)
{
    batcher->vert = static_cast<vertex *>(mem_free(batcher->vert));
    batcher->vert_list = static_cast<vertex **>(mem_free(batcher->vert_list));
}

void geom_batcher_allocate_vertices(geom_batcher *batcher, int count)
{
    // With room for 12 vertices, a request for 6 keeps the arrays and their old contents, while a
    // request for 18 replaces them with cleared ones.
    if (batcher->n_allocated < count) {
        geom_batcher_free(batcher);
        geom_batcher_new_arrays(batcher, count);
        batcher->n_allocated = count;
    }
    batcher->n_to_render = 0;
}

void geom_batcher_allocate(geom_batcher *batcher, int quads, int triangles)
{
    const int count = (quads > 0 ? quads * 6 : 0) + (triangles > 0 ? triangles * 3 : 0);
    geom_batcher_allocate_vertices(batcher, count);
}

void geom_batcher_grow(geom_batcher *batcher, int quads, int triangles)
{
    // Two triangles queued and one quad to come give 6 + 6 = 12 vertices. If the arrays hold 6,
    // new ones of 12 are made and the first 6 vertices copied over.
    const int queued = batcher->n_to_render * 3;
    const int needed = queued + (quads > 0 ? quads * 6 : 0) + (triangles > 0 ? triangles * 3 : 0);
    if (batcher->n_allocated >= needed) {
        return;
    }

    // The old vertices must outlive the new allocation, because the queue is copied out of them.
    // The pointer list can go at once, as it is rebuilt for the new array.
    vertex *old_vert = batcher->vert;
    batcher->vert_list = static_cast<vertex **>(mem_free(batcher->vert_list));
    geom_batcher_new_arrays(batcher, needed);
    if (old_vert && queued > 0) {
        memcpy(static_cast<void *>(batcher->vert), old_vert, sizeof(vertex) * (size_t)queued);
    }
    mem_free(old_vert);
    batcher->n_allocated = needed;
}

// ---------------------------------------------------------------------------
// Queueing

// A vertex at a 3-D point of the current frame, marked as projected.
static void geom_batcher_set_vertex(vertex *v, const vec3d *p, float u, float tv, ubyte r, ubyte g, ubyte b,
                                    ubyte a)
{
    *v = vertex();
    v->x = p->x;
    v->y = p->y;
    v->z = p->z;
    v->u = u;
    v->v = tv;
    v->r = r;
    v->g = g;
    v->b = b;
    v->a = a;
    v->codes = 0;
    v->flags = PF_PROJECTED;
}

// Queues the two triangles of a screen-facing square with the corners of
// r3d_facing_square.
static void geom_batcher_add_square(geom_batcher *batcher, const vertex *position, int orient, float radius,
                                    float depth, bool turned, float roll)
{
    const vec3d p = {position->x, position->y, position->z};
    vec3d corner[4];
    // The factor is the square root of 2 and turns the half side into the distance from centre to
    // corner: a radius of 10 gives about 14.14.
    r3d_facing_square(corner, &p, radius * 1.4142135f, depth, turned, roll);
    const vec3d &corner_a = corner[0];  // +right +up
    const vec3d &corner_c = corner[1];  // -right +up
    const vec3d &corner_b = corner[2];  // -right -up
    const vec3d &corner_d = corner[3];  // +right -up

    // u: 0 at A and D, 1 at B and C; v: 1 at A and C, 0 at B and D.
    const float u_ad = (orient & 1) ? 1.0f : 0.0f;
    // Each bit of orient swaps one axis on its own. With orient 3, corner A gets u 1 and v 0
    // instead of u 0 and v 1.
    const float u_bc = 1.0f - u_ad;
    const float v_ac = (orient & 2) ? 0.0f : 1.0f;
    const float v_bd = 1.0f - v_ac;

    const ubyte r = position->r, g = position->g, b = position->b, a = position->a;
    // Three vertices per queued triangle: with 4 triangles waiting, writing starts at vertex 12.
    // The triangles A-C-D and C-B-D share the diagonal from C to D.
    vertex *out = &batcher->vert[batcher->n_to_render * 3];
    geom_batcher_set_vertex(&out[0], &corner_a, u_ad, v_ac, r, g, b, a);
    geom_batcher_set_vertex(&out[1], &corner_c, u_bc, v_ac, r, g, b, a);
    geom_batcher_set_vertex(&out[2], &corner_d, u_ad, v_bd, r, g, b, a);
    geom_batcher_set_vertex(&out[3], &corner_c, u_bc, v_ac, r, g, b, a);
    geom_batcher_set_vertex(&out[4], &corner_b, u_bc, v_bd, r, g, b, a);
    geom_batcher_set_vertex(&out[5], &corner_d, u_ad, v_bd, r, g, b, a);
    batcher->n_to_render += 2;
}

void geom_batcher_add_bitmap(geom_batcher *batcher, const vertex *position, int orient, float radius, float depth)
{
    geom_batcher_add_square(batcher, position, orient, radius, depth, false, 0.0f);
}

void geom_batcher_add_bitmap_rotated(geom_batcher *batcher, const vertex *position, int orient, float radius,
                                     float angle, float depth)
{
    geom_batcher_add_square(batcher, position, orient, radius, depth, true, r3d_rolled_angle(angle));
}

void geom_batcher_add_beam(geom_batcher *batcher, const vec3d *start, const vec3d *end, float width,
                           float intensity)
{
    vec3d d;
    vec3d_sub(&d, end, start);
    vec3d_normalize(&d);

    // Each end gets its own side vector, perpendicular to both the beam and the line from that end
    // to the eye. On a long beam these lines differ, and one shared vector would face the viewer
    // properly at one end only.
    vec3d e0, s0, e1, s1;
    vec3d_sub(&e0, &r3d_view_position, start);
    vec3d_normalize(&e0);
    vec3d_cross(&s0, &d, &e0);
    vec3d_normalize(&s0);
    vec3d_sub(&e1, &r3d_view_position, end);
    vec3d_normalize(&e1);
    vec3d_cross(&s1, &d, &e1);
    vec3d_normalize(&s1);

    vec3d start_plus, end_plus, end_minus, start_minus;
    // The width is applied in full to both sides, so a width of 3 makes the quad 6 across.
    // geom_batcher_add_laser halves its widths instead.
    vec3d_scale_add(&start_plus, start, &s0, width);
    vec3d_scale_add(&end_plus, end, &s1, width);
    vec3d_scale_add(&end_minus, end, &s1, -width);
    vec3d_scale_add(&start_minus, start, &s0, -width);

    // Intensity is meant to run from 0 to 1; 0.5 becomes 127 after truncation. The same value goes
    // into colour and alpha.
    const ubyte c = (ubyte)(int)(intensity * 255.0f);
    vertex *out = &batcher->vert[batcher->n_to_render * 3];
    geom_batcher_set_vertex(&out[0], &start_minus, 0.0f, 0.0f, c, c, c, c);
    geom_batcher_set_vertex(&out[1], &end_minus, 1.0f, 0.0f, c, c, c, c);
    geom_batcher_set_vertex(&out[2], &end_plus, 1.0f, 1.0f, c, c, c, c);
    geom_batcher_set_vertex(&out[3], &start_minus, 0.0f, 0.0f, c, c, c, c);
    geom_batcher_set_vertex(&out[4], &end_plus, 1.0f, 1.0f, c, c, c, c);
    geom_batcher_set_vertex(&out[5], &start_plus, 0.0f, 1.0f, c, c, c, c);
    batcher->n_to_render += 2;
}

float geom_batcher_add_laser(geom_batcher *batcher, const vec3d *p0, float width0, const vec3d *p1, float width1,
                             int r, int g, int b)
{
    const float h0 = width0 * 0.5f;
    const float h1 = width1 * 0.5f;

    // The axes of the bar taken from p1 to p0: the side the corners below are
    // named by, and the length axis pointing back from p1 to p0.
    vec3d s, back, mid;
    r3d_facing_bar_axes(p1, p0, &s, &back, &mid);

    vec3d end_p, end_q;
    // The bar is lengthened by half its width at each end. With p0 and p1 10 apart and widths of 2
    // and 4, it becomes 10 + 1 + 2 = 13 long. The minus sign pushes the p1 end outward, because
    // back points toward p0.
    vec3d_scale_add(&end_p, p0, &back, h0);
    vec3d_scale_add(&end_q, p1, &back, -h1);

    vec3d q_plus, p_plus, p_minus, q_minus;
    vec3d_scale_add(&q_plus, &end_q, &s, h1);
    vec3d_scale_add(&p_plus, &end_p, &s, h0);
    vec3d_scale_add(&p_minus, &end_p, &s, -h0);
    vec3d_scale_add(&q_minus, &end_q, &s, -h1);

    const ubyte cr = (ubyte)r, cg = (ubyte)g, cb = (ubyte)b;
    vertex *out = &batcher->vert[batcher->n_to_render * 3];
    geom_batcher_set_vertex(&out[0], &q_plus, 1.0f, 0.0f, cr, cg, cb, 255);
    geom_batcher_set_vertex(&out[1], &p_plus, 0.0f, 0.0f, cr, cg, cb, 255);
    geom_batcher_set_vertex(&out[2], &p_minus, 0.0f, 1.0f, cr, cg, cb, 255);
    geom_batcher_set_vertex(&out[3], &q_plus, 1.0f, 0.0f, cr, cg, cb, 255);
    geom_batcher_set_vertex(&out[4], &p_minus, 0.0f, 1.0f, cr, cg, cb, 255);
    geom_batcher_set_vertex(&out[5], &q_minus, 1.0f, 1.0f, cr, cg, cb, 255);
    batcher->n_to_render += 2;

    return mid.z;
}

void geom_batcher_render(geom_batcher *batcher, int tmap_flags)
{
    // An empty batcher may have no arrays yet, so nothing is submitted for it.
    if (batcher->n_to_render == 0) {
        return;
    }
    r3d_draw_poly(batcher->n_to_render * 3, batcher->vert_list, tmap_flags | TMAP_FLAG_TRILIST);
    batcher->n_to_render = 0;
}

// ---------------------------------------------------------------------------
// Per-texture batches

static std::vector<batch_item> Batch_items;

// The item of texture, appended when there is none yet.
static int batch_find_item(int texture)
{
    for (size_t i = 0; i < Batch_items.size(); i++) {
        if (Batch_items[i].texture == texture) {
            return (int)i;
        }
    }
    batch_item item;
    item.texture = texture;
    item.tmap_flags = 0;
    item.alpha = 1.0f;
    item.laser = 0;
    // Appending may move the whole list and so invalidate pointers to its items. For that reason
    // an index is returned, and the callers take the address afterwards.
    Batch_items.push_back(item);
    return (int)Batch_items.size() - 1;
}

int batch_add_bitmap(int texture, int tmap_flags, const vertex *position, int orient, float radius, float alpha,
                     float depth)
{
    if (texture < 0) {
        return 1;
    }
    batch_item *item = &Batch_items[batch_find_item(texture)];
    // Flags and alpha belong to the item, not to the quad. Queue one square with alpha 0.5 and
    // another of the same texture with 1.0, and both are drawn with 1.0.
    item->tmap_flags = tmap_flags;
    item->alpha = alpha;
    geom_batcher_grow(&item->batch, 1, 0);
    geom_batcher_add_bitmap(&item->batch, position, orient, radius, depth);
    return 0;
}

float batch_add_laser(int texture, const vec3d *p0, float width0, const vec3d *p1, float width1, int r, int g,
                      int b)
{
    if (texture < 0) {
        return 0.0f;
    }
    batch_item *item = &Batch_items[batch_find_item(texture)];
    // The mark sits on the whole item and lasts until batch_reset, deciding which of the two
    // render functions draws it.
    item->laser = 1;
    geom_batcher_grow(&item->batch, 1, 0);
    return geom_batcher_add_laser(&item->batch, p0, width0, p1, width1, r, g, b);
}

// Texture-map flags the queued lasers are drawn with.
#define BATCH_LASER_TMAP_FLAGS 0x903B

void batch_render_lasers()
{
    // Iterates by reference: a copy would duplicate the arrays and leave the real queue full.
    for (batch_item &item : Batch_items) {
        if (!item.laser || item.batch.n_to_render == 0) {
            continue;
        }
        // The texture has to be selected first, as r3d_draw_poly is not told which one to use.
        gr_screen.gf_set_bitmap(item.texture, 1, 0, 0.99999f);
        // Goes to r3d_draw_poly directly with the fixed flags. The item's tmap_flags are not
        // consulted, and no triangle-list flag is added here as geom_batcher_render does.
        r3d_draw_poly(item.batch.n_to_render * 3, item.batch.vert_list, BATCH_LASER_TMAP_FLAGS);
        item.batch.n_to_render = 0;
    }
}

void batch_render_bitmaps()
{
    for (batch_item &item : Batch_items) {
        if (item.laser || item.batch.n_to_render == 0) {
            continue;
        }
        gr_screen.gf_set_bitmap(item.texture, 1, 0, item.alpha);
        geom_batcher_render(&item.batch, item.tmap_flags);
    }
}

void batch_render_all()
{
    batch_render_lasers();
    batch_render_bitmaps();
}

void batch_reset()
{
    // Destroying the items also frees their vertex arrays, so the capacity gained so far is given
    // up.
    Batch_items.clear();
}

int batch_item_count()
{
    return (int)Batch_items.size();
}

batch_item *batch_get_item(int n)
{
    if (n < 0 || n >= (int)Batch_items.size()) {
        return nullptr;
    }
    // The pointer holds only until a new texture is appended or batch_reset runs.
    return &Batch_items[(size_t)n];
}

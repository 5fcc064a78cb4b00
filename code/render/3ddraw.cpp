// The 3-D primitives: polygons, lines, spheres, bitmaps, rods, the sky
// bitmap, ray sets and the screen-space rectangles of the 2-D layer.

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/grbatch.h"
#include "math/floating.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "render/3dclipper.h"

#include <cmath>

// ---------------------------------------------------------------------------
// Clip lists

// Pointer entries per counted vertex: clipping against each plane can add
// half again as many vertices, and a source list needs two spare entries.
#define R3D_CLIP_LIST_ENTRIES_PER_VERTEX 10

// Turns polygons, lines, spheres, bitmaps, rods, ray sets and screen rectangles into calls on the
// gr_screen function table. Where hardware transform is on (Cmdline_nohtl is not set) and the
// flags allow it, world-space vertices are passed on directly; otherwise vertices are checked by
// clip code, clipped, projected and then drawn. Most shapes are built as small vertex arrays and
// go through r3d_draw_poly or r3d_draw_poly_constant_sw, which choose between these routes. Vbuf0
// and Vbuf1 are scratch lists shared by the polygon routes, and their contents do not outlive one
// call. The screen-space functions open their own frame and put the depth-buffer mode back before
// closing it.
static vertex **Vbuf0 = nullptr;
static vertex **Vbuf1 = nullptr;
static int Vbuf_capacity = 0;
static bool Vbuf_exit_registered = false;

// Resetting the capacity along with the pointers makes the next r3d_size_clip_lists call allocate
// again.
static void r3d_free_clip_lists()
{
    Vbuf0 = (vertex **)mem_free(Vbuf0);
    Vbuf1 = (vertex **)mem_free(Vbuf1);
    Vbuf_capacity = 0;
}

// Makes both lists hold a polygon of count vertices while it is clipped.
static void r3d_size_clip_lists(int count)
{
    if (!Vbuf_exit_registered) {
        atexit(r3d_free_clip_lists);
        Vbuf_exit_registered = true;
    }
    // The pointer is tested too, so that even a request for 0 vertices gets real lists the first
    // time.
    if (Vbuf0 && count <= Vbuf_capacity) {
        return;
    }
    // The old contents are dropped, not copied, so sizing has to come before anything is written
    // to the lists.
    r3d_free_clip_lists();
    // Five planes at half again each multiply the count by at most about 7.6, which 10 entries per
    // vertex cover. A 4-vertex polygon gets 42 entries.
    const size_t bytes = sizeof(vertex *) * ((size_t)count * R3D_CLIP_LIST_ENTRIES_PER_VERTEX + 2);
    Vbuf0 = (vertex **)mem_alloc(bytes, 1);
    Verify(Vbuf0 != NULL);
    Vbuf1 = (vertex **)mem_alloc(bytes, 1);
    Verify(Vbuf1 != NULL);
    Vbuf_capacity = count;
}

int r3d_clip_list_capacity()
{
    return Vbuf_capacity;
}

// ---------------------------------------------------------------------------
// Polygons

// The clip-code path shared by both polygon operations; with constant_depth
// every drawn vertex gets depth as its depth value.
static int r3d_draw_poly_clipped(int count, vertex **list, int tmap_flags, bool constant_depth, float depth)
{
    r3d_size_clip_lists(count);

    // These are the neutral values for OR and AND. With count 0 cc_and stays 0xFF, and the test
    // below returns R3D_OFF_SCREEN.
    clip_code_pair cc = {0, 0xFF};
    for (int i = 0; i < count; i++) {
        // Clipping works on a copy because clip_plane writes two extra entries behind its source
        // list, where the caller's array may have no room.
        Vbuf0[i] = list[i];
        cc.cc_or |= list[i]->codes;
        cc.cc_and &= list[i]->codes;
    }
    // A bit shared by all vertices means that the whole polygon lies beyond that one plane.
    if (cc.cc_and) {
        return R3D_OFF_SCREEN;
    }

    // Nothing crosses a plane, so the caller's own list is projected and drawn. The caller's
    // vertices are modified by this.
    if (cc.cc_or == 0) {
        for (int i = 0; i < count; i++) {
            if (r3d_project_vertex(list[i]) & PF_OVERFLOW) {
                return R3D_OVERFLOW;
            }
            // The depth is stored after projecting, so that it is the value the renderer gets.
            if (constant_depth) {
                list[i]->sw = depth;
            }
        }
        gr_screen.gf_textured_polygon(count, list, tmap_flags);
        return R3D_DRAWN;
    }

    int nv = count;
    vertex **result = clip_polygon(Vbuf0, Vbuf1, &nv, &cc, tmap_flags);

    // clip_polygon has no pass for CC_BEHIND, so a result that still carries this bit is dropped
    // here rather than projected.
    if (nv > 0 && !(cc.cc_or & CC_BEHIND) && !cc.cc_and) {
        bool projected = true;
        for (int i = 0; i < nv; i++) {
            if (r3d_project_vertex(result[i]) & PF_OVERFLOW) {
                // Breaks out instead of returning, because the temporary points must still be
                // released below.
                projected = false;
                break;
            }
            if (constant_depth) {
                result[i]->sw = depth;
            }
        }
        if (projected) {
            gr_screen.gf_textured_polygon(nv, result, tmap_flags);
        }
    }

    // This runs whether or not anything was drawn. Edge points in the result belong to this
    // function, and keeping them would make the pool grow with each clipped polygon.
    for (int i = 0; i < nv; i++) {
        if (result[i]->flags & PF_TEMP_POINT) {
            clip_free_temp_point(result[i]);
        }
    }
    return R3D_DRAWN;
}

// A triangle strip on the path without hardware transform: the vertices
// that project are drawn in order, the others left out.
static int r3d_draw_strip_projected(int count, vertex **list, int tmap_flags)
{
    r3d_size_clip_lists(count);
    int kept = 0;
    for (int i = 0; i < count; i++) {
        // Vbuf0 serves here as a compacted list: of 5 vertices with one overflowing, 4 are drawn
        // in their old order. Fewer than 3 make no triangle.
        if (!(r3d_project_vertex(list[i]) & PF_OVERFLOW)) {
            Vbuf0[kept++] = list[i];
        }
    }
    if (kept < 3) {
        return R3D_OFF_SCREEN;
    }
    gr_screen.gf_textured_polygon(kept, Vbuf0, tmap_flags);
    return R3D_DRAWN;
}

int r3d_draw_poly(int count, vertex **list, int tmap_flags)
{
    // A triangle list needs at least one whole triangle.
    if ((tmap_flags & TMAP_FLAG_TRILIST) && count < 3) {
        return R3D_OFF_SCREEN;
    }
    // On this route no clip codes are read and nothing is projected, so the vertices need only
    // what the renderer itself reads.
    if (!Cmdline_nohtl && (tmap_flags & (TMAP_HTL_3D_UNLIT | TMAP_FLAG_TRISTRIP))) {
        gr_screen.gf_textured_polygon(count, list, tmap_flags);
        return R3D_DRAWN;
    }
    // A strip cannot go through the clipper, which treats its list as one closed outline and would
    // cut along edges the strip does not have.
    if (Cmdline_nohtl && (tmap_flags & TMAP_FLAG_TRISTRIP)) {
        return r3d_draw_strip_projected(count, list, tmap_flags);
    }
    return r3d_draw_poly_clipped(count, list, tmap_flags, false, 0.0f);
}

// Works like r3d_draw_poly, except that on the clipping route depth replaces the sw of every drawn
// vertex. The hardware route passes the vertices on unchanged.
int r3d_draw_poly_constant_sw(int count, vertex **list, int tmap_flags, float depth)
{
    if ((tmap_flags & TMAP_FLAG_TRILIST) && count < 3) {
        return R3D_OFF_SCREEN;
    }
    if (!Cmdline_nohtl && (tmap_flags & TMAP_HTL_3D_UNLIT)) {
        gr_screen.gf_textured_polygon(count, list, tmap_flags);
        return R3D_DRAWN;
    }
    // Strips and triangle lists are not single outlines, so they bypass the clipper and are
    // projected and passed on whole.
    if (tmap_flags & (TMAP_FLAG_TRISTRIP | TMAP_FLAG_TRILIST)) {
        for (int i = 0; i < count; i++) {
            r3d_project_vertex(list[i]);
        }
        gr_screen.gf_textured_polygon(count, list, tmap_flags);
        return R3D_DRAWN;
    }
    return r3d_draw_poly_clipped(count, list, tmap_flags, true, depth);
}

// ---------------------------------------------------------------------------
// Lines and spheres

int r3d_draw_line(vertex *p0, vertex *p1)
{
    // Both ends lie beyond the same plane, so no part of the line can be seen.
    if (p0->codes & p1->codes) {
        return 0;
    }
    const ubyte codes_or = (ubyte)(p0->codes | p1->codes);
    // Only an end behind the eye forces clipping here. A line that merely crosses the sides is
    // projected and handed over at full length.
    if (codes_or & CC_BEHIND) {
        return r3d_draw_line_clipped(p0, p1, codes_or);
    }
    r3d_project_vertex(p0);
    r3d_project_vertex(p1);
    if ((p0->flags | p1->flags) & PF_OVERFLOW) {
        return 0;
    }
    gr_screen.gf_vertex_line(p0, p1);
    return 0;
}

// Takes over any temporary point passed as p0 or p1: clip_line releases it when replacing it, and
// otherwise it is released at the end.
int r3d_draw_line_clipped(vertex *p0, vertex *p1, ubyte codes_or)
{
    // clip_line changes and may exchange the pointers it is given, so it works on local ones.
    vertex *a = p0;
    vertex *b = p1;
    // With flags 0 no colours or texture coordinates are interpolated; a new end carries position
    // and codes only.
    clip_line(&a, &b, codes_or, 0);

    int drawn = 0;
    // A shared bit is clip_line's sign that the segment lies wholly off a plane. An end still
    // behind the eye cannot be projected either.
    if (!(a->codes & b->codes) && !((a->codes | b->codes) & CC_BEHIND)) {
        r3d_project_vertex(a);
        r3d_project_vertex(b);
        if (!((a->flags | b->flags) & PF_OVERFLOW)) {
            gr_screen.gf_vertex_line(a, b);
            drawn = 1;
        }
    }

    if (a->flags & PF_TEMP_POINT) {
        clip_free_temp_point(a);
    }
    if (b->flags & PF_TEMP_POINT) {
        clip_free_temp_point(b);
    }
    return drawn;
}

int r3d_draw_sphere(vertex *pnt, float radius)
{
    if (pnt->codes & CC_BEHIND) {
        return 0;
    }
    r3d_project_vertex(pnt);
    if (pnt->flags & PF_OVERFLOW) {
        return 0;
    }
    // The size shrinks with distance: radius 2 at z 10, with view scale 1 and a half width of 320,
    // gives 2 * 2 * 320 / 10 = 128 pixels. The x scale serves both directions, as a circle has one
    // diameter.
    const float diameter = 2.0f * radius * r3d_view_scale.x * r3d_canvas_half_width / pnt->z;
    gr_screen.gf_circle((int)pnt->sx, (int)pnt->sy, (int)diameter, false);
    return 0;
}

int r3d_draw_sphere_at_point(const vec3d *pnt, float radius)
{
    vertex v = vertex();
    // A non-zero result drops the sphere as a whole, judged by its centre and not by its rim.
    if (r3d_rotate_vertex(&v, pnt)) {
        return 0;
    }
    return r3d_draw_sphere(&v, radius);
}

// ---------------------------------------------------------------------------
// Bitmaps

void r3d_bitmap_extents(int bitmap_w, int bitmap_h, float radius, float *width, float *height)
{
    *width = 2.0f * radius;
    *height = 2.0f * radius;
    // An unknown size leaves the square of side 2 * radius set above, and keeps a zero out of the
    // divisions below.
    if (bitmap_w <= 0 || bitmap_h <= 0) {
        return;
    }
    // The shorter side stays 2 * radius and the longer one grows by the aspect: 64 x 128 at radius
    // 5 becomes 10 wide and 20 high.
    if (bitmap_h > bitmap_w) {
        *height = *height * (float)bitmap_h / (float)bitmap_w;
    } else if (bitmap_w > bitmap_h) {
        *width = *width * (float)bitmap_w / (float)bitmap_h;
    }
}

// World extents of the current bitmap (textured) or of a plain square.
static void r3d_current_bitmap_extents(int tmap_flags, float radius, float *width, float *height)
{
    // The zeros remain for an untextured drawing, and r3d_bitmap_extents turns them into a square.
    int bw = 0, bh = 0;
    if (tmap_flags & TMAP_FLAG_TEXTURED) {
        bm_get_info(gr_screen.current_bitmap, &bw, &bh, nullptr, nullptr, nullptr);
    }
    r3d_bitmap_extents(bw, bh, radius, width, height);
}

// Returns 0 when the outputs are filled and 1 when the point cannot be measured, in which case
// none of them is written. The point must already be rotated and coded.
int r3d_get_bitmap_dims(int bitmap, vertex *pnt, float radius, int *x, int *y, int *w, int *h, int *size)
{
    int bw = 0, bh = 0;
    bm_get_info(bitmap, &bw, &bh, nullptr, nullptr, nullptr);
    float width, height;
    r3d_bitmap_extents(bw, bh, radius, &width, &height);

    if (pnt->codes & (CC_BEHIND | CC_OFF_USER)) {
        return 1;
    }
    // Past this point z can be divided by. The corner is found with integer halves: a width of 65
    // moves x left by 32. size is the longer side of the bitmap itself, not of its image on
    // screen.
    if (r3d_project_vertex(pnt) & PF_OVERFLOW) {
        return 1;
    }

    *w = (int)(width * r3d_canvas_half_width / pnt->z * r3d_view_scale.x);
    *h = (int)(height * r3d_canvas_half_height / pnt->z * r3d_view_scale.y);
    *x = (int)(pnt->sx - (float)(*w / 2));
    *y = (int)(pnt->sy - (float)(*h / 2));
    *size = (bw > bh) ? bw : bh;
    return 0;
}

int r3d_measure_bitmap_from_eye(int bitmap, const vec3d *pos, float radius, float zoom, bool quick_distance, int *w,
                                int *size, int *behind)
{
    // Only a frame opened here is closed here, so the function can be called inside or outside a
    // running frame.
    const bool opened_frame = r3d_frame_depth() == 0;
    if (opened_frame) {
        r3d_start_frame(1, __FILE__, __LINE__);
    }
    // Copies are taken before the view is set, so that the view and the distance measured later
    // rest on the same eye.
    const vec3d eye_pos = r3d_eye_position;
    const matrix eye_orient = r3d_eye_matrix;
    r3d_set_view_matrix(&eye_pos, &eye_orient, zoom);

    vertex v;
    r3d_rotate_vertex(&v, pos);
    *behind = 0;
    if (v.codes & CC_BEHIND) {
        vec3d ahead;
        // A position behind the eye is measured as if it lay straight ahead at the same distance:
        // 50 units behind becomes eye + 50 * fvec. *behind is set only if that substitute is in
        // front.
        const float dist = quick_distance ? vec3d_dist_quick(pos, &eye_pos) : vec3d_dist(pos, &eye_pos);
        vec3d_scale_add(&ahead, &eye_pos, &eye_orient.fvec, dist);
        r3d_rotate_vertex(&v, &ahead);
        if (!(v.codes & CC_BEHIND)) {
            *behind = 1;
        }
    }
    // The screen position and height are needed only to satisfy the call; a non-zero result means
    // *w and *size were not written.
    int x = 0, y = 0, h = 0;
    const int result = r3d_get_bitmap_dims(bitmap, &v, radius, &x, &y, w, &h, size);
    if (opened_frame) {
        r3d_end_frame(__FILE__, __LINE__);
    }
    return result;
}

// Copies the colour bytes of src into dst.
static void r3d_copy_colour(vertex *dst, const vertex *src)
{
    dst->r = src->r;
    dst->g = src->g;
    dst->b = src->b;
    dst->a = src->a;
}

int r3d_draw_bitmap(vertex *pnt, int orient, float radius, int tmap_flags, float depth_offset)
{
    // The hardware route starts from the vertex's world position, the route below from its rotated
    // x, y and z. The caller has to fill whichever applies.
    if (!Cmdline_nohtl && (tmap_flags & TMAP_HTL_3D_UNLIT)) {
        return r3d_draw_bitmap_htl(&pnt->world, orient, radius, tmap_flags, depth_offset);
    }

    float width, height;
    r3d_current_bitmap_extents(tmap_flags, radius, &width, &height);

    if (pnt->codes & (CC_BEHIND | CC_OFF_USER)) {
        return R3D_OFF_SCREEN;
    }
    if (r3d_project_vertex(pnt) & PF_OVERFLOW) {
        return R3D_OFF_SCREEN;
    }

    // The bitmap sorts as if pulled half its radius toward the viewer.
    float z = pnt->z - radius * 0.5f;
    float sw;
    // With z 10 and radius 4 the sorting depth is 8 and sw is 0.125. At radius 20 it reaches 0,
    // and sw is set to 0 instead of dividing.
    if (z > 0.0f) {
        sw = 1.0f / z;
    } else {
        z = 0.0f;
        sw = 0.0f;
    }

    // The size uses the true pnt->z, not the pulled one, so the pull changes sorting but not how
    // large the bitmap appears.
    const float w = width * r3d_canvas_half_width / pnt->z * r3d_view_scale.x;
    const float h = height * r3d_canvas_half_height / pnt->z * r3d_view_scale.y;

    vertex va = vertex();
    vertex vb = vertex();
    // Two opposite corners are enough for gf_stretch_bitmap: va has the smaller screen
    // coordinates, vb the larger.
    va.sx = pnt->sx - w * 0.5f;
    va.sy = pnt->sy - h * 0.5f;
    vb.sx = pnt->sx + w * 0.5f;
    vb.sy = pnt->sy + h * 0.5f;
    va.z = vb.z = z;
    va.sw = vb.sw = sw;
    // Flipping exchanges the ends of the texture range, and vb gets the complement, so the pair is
    // always 0 and 1.
    va.u = (orient & R3D_BITMAP_FLIP_U) ? 1.0f : 0.0f;
    vb.u = 1.0f - va.u;
    va.v = (orient & R3D_BITMAP_FLIP_V) ? 1.0f : 0.0f;
    vb.v = 1.0f - va.v;
    va.flags = vb.flags = PF_PROJECTED;
    r3d_copy_colour(&va, pnt);
    r3d_copy_colour(&vb, pnt);

    gr_screen.gf_stretch_bitmap(&va, &vb);
    return R3D_DRAWN;
}

// A world-space corner: position, texture coordinates, opaque white.
static void r3d_world_corner(vertex *v, const vec3d *pos, float u, float tv)
{
    *v = vertex();
    r3d_transfer_vertex(v, pos);
    v->u = u;
    v->v = tv;
    v->r = v->g = v->b = v->a = 255;
}

// The four corners centre +- right x R +- up x R, in the drawing order
// (+r +up), (-r +up), (-r -up), (+r -up).
static void r3d_quad_corners(vec3d out[4], const vec3d *centre, const vec3d *right, const vec3d *up, float size)
{
    // Each corner differs from the one before in one sign only, so the four run around the outline
    // without crossing. size is half the side.
    const float sign_r[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    const float sign_u[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int i = 0; i < 4; i++) {
        out[i] = *centre;
        vec3d_add_scaled(&out[i], right, sign_r[i] * size);
        vec3d_add_scaled(&out[i], up, sign_u[i] * size);
    }
}

// Draws four world-space corners with culling off.
static void r3d_draw_world_quad(vertex corners[4], int tmap_flags)
{
    vertex *list[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};
    gr_screen.gf_set_cull(false);
    r3d_draw_poly(4, list, tmap_flags);
    // Culling is switched on afterwards whatever it was before; a caller that wants it off has to
    // set it again.
    gr_screen.gf_set_cull(true);
}

// Builds a square around pnt that faces the viewer. f points from pnt to the viewer, so a positive
// depth moves the square closer, and roll turns it about f when turned is set.
void r3d_facing_square(vec3d corners[4], const vec3d *pnt, float size, float depth, bool turned, float roll)
{
    vec3d f;
    vec3d_sub(&f, &r3d_view_position, pnt);
    vec3d_normalize_quiet(&f);

    vec3d up0 = r3d_view_matrix.uvec;
    if (turned) {
        vec3d_rotate_about_axis(&up0, &r3d_view_matrix.uvec, roll, &vmd_zero_vector, &f);
    }
    vec3d right;
    vec3d_cross(&right, &f, &up0);
    // f and the view's up vector need not be perpendicular, so this product can be shorter than 1.
    // The next one combines two perpendicular unit vectors and needs no normalizing.
    vec3d_normalize_quiet(&right);
    vec3d up;
    // f x (f x up0) points against up0, so this axis runs down the view. That is why the bitmap
    // functions give v = 1 to the two corners on its positive side.
    vec3d_cross(&up, &f, &right);

    vec3d centre;
    vec3d_scale_add(&centre, pnt, &f, depth);
    r3d_quad_corners(corners, &centre, &right, &up, size);
}

int r3d_draw_bitmap_htl(const vec3d *pnt, int orient, float radius, int tmap_flags, float depth_offset)
{
    vec3d pos[4];
    // The factor applies to half the side: radius 5 gives 7.07, which puts each corner 10 units
    // from the centre. The bitmap's own proportions play no part on this route.
    r3d_facing_square(pos, pnt, radius * 1.4142135f, depth_offset, false, 0.0f);

    // These follow the corner order of r3d_quad_corners; changing one without the other would turn
    // or mirror the image.
    float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    float v[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    vertex corners[4];
    for (int i = 0; i < 4; i++) {
        if (orient & R3D_BITMAP_FLIP_U) {
            u[i] = 1.0f - u[i];
        }
        if (orient & R3D_BITMAP_FLIP_V) {
            v[i] = 1.0f - v[i];
        }
        r3d_world_corner(&corners[i], &pos[i], u[i], v[i]);
    }
    r3d_draw_world_quad(corners, tmap_flags);
    return R3D_DRAWN;
}

int r3d_draw_rotated_bitmap(vertex *pnt, float angle, float radius, int tmap_flags, float depth_offset)
{
    if (!Cmdline_nohtl && (tmap_flags & TMAP_HTL_3D_UNLIT)) {
        return r3d_draw_rotated_bitmap_htl(&pnt->world, angle, radius, tmap_flags, depth_offset);
    }

    angle = r3d_rolled_angle(angle);

    float width, height;
    r3d_current_bitmap_extents(tmap_flags, radius, &width, &height);
    const float d = width * 0.5f;
    const float e = height * 0.5f;

    const float s = sinf(angle);
    const float c = cosf(angle);
    // The corners (-d, -e), (d, -e), (d, e), (-d, e) turned by angle. At angle 0 they are exactly
    // these four.
    const float offsets[4][2] = {
        {-d * c + e * s, -d * s - e * c},
        {d * c + e * s, d * s - e * c},
        {d * c - e * s, d * s + e * c},
        {-d * c - e * s, -d * s + e * c},
    };
    const float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};

    // The depth is taken a quarter of the radius closer: z 10 with radius 4 gives 9 and an sw of
    // about 0.11. Once the shifted depth is negative, sw becomes infinite instead of changing
    // sign.
    const float near_z = pnt->z - radius * 0.25f;
    const float sw = (near_z < 0.0f) ? INFINITY : 1.0f / near_z;

    vertex corners[4];
    ubyte cc_and = 0xFF;
    for (int i = 0; i < 4; i++) {
        vertex *v = &corners[i];
        *v = vertex();
        // The view scale is applied after the turn, so the bitmap is rotated in its true
        // proportions. All corners share pnt->z and lie parallel to the screen.
        v->x = pnt->x + offsets[i][0] * r3d_view_scale.x;
        v->y = pnt->y + offsets[i][1] * r3d_view_scale.y;
        v->z = pnt->z;
        v->u = uv[i][0];
        v->v = uv[i][1];
        r3d_copy_colour(v, pnt);
        // The call also stores the codes in the corner, where r3d_draw_poly_constant_sw reads them
        // to decide on clipping.
        cc_and &= r3d_code_vertex(v);
    }
    if (cc_and) {
        return R3D_OFF_SCREEN;
    }

    // Texture order (0,0), (1,0), (1,1), (0,1).
    vertex *list[4] = {&corners[3], &corners[2], &corners[1], &corners[0]};
    r3d_draw_poly_constant_sw(4, list, tmap_flags, sw);
    return R3D_DRAWN;
}

int r3d_draw_rotated_bitmap_htl(const vec3d *pnt, float angle, float radius, int tmap_flags, float depth_offset)
{
    vec3d pos[4];
    // The turn is built into the square's axes, so the texture coordinates below stay fixed.
    r3d_facing_square(pos, pnt, radius * 1.4142135f, depth_offset, true, r3d_rolled_angle(angle));

    const float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    vertex corners[4];
    for (int i = 0; i < 4; i++) {
        r3d_world_corner(&corners[i], &pos[i], uv[i][0], uv[i][1]);
    }
    r3d_draw_world_quad(corners, tmap_flags);
    return R3D_DRAWN;
}

// ---------------------------------------------------------------------------
// Rods and the sky bitmap

void r3d_facing_bar_axes(const vec3d *p0, const vec3d *p1, vec3d *side, vec3d *along, vec3d *mid)
{
    vec3d dir;
    vec3d_sub(&dir, p0, p1);
    vec3d_normalize_quiet(&dir);
    vec3d centre;
    vec3d_avg(&centre, p0, p1);
    vec3d view;
    vec3d_sub(&view, &r3d_eye_position, &centre);
    vec3d_normalize_quiet(&view);
    // side is perpendicular to both the bar and the line to the eye, so a strip widened along it
    // shows its full width. One view direction, taken at the middle, serves the whole bar and
    // keeps the strip flat.
    vec3d_cross(side, &dir, &view);
    vec3d_normalize_quiet(side);
    if (along) {
        // Lies across the line of sight and runs from p0 toward p1. For a bar seen square on it is
        // exactly that direction.
        vec3d_cross(along, side, &view);
        vec3d_normalize_quiet(along);
    }
    if (mid) {
        *mid = centre;
    }
}

int r3d_draw_rod(const vec3d *p0, float w0, const vec3d *p1, float w1, const vertex *templates, int tmap_flags)
{
    vec3d side;
    r3d_facing_bar_axes(p0, p1, &side, nullptr, nullptr);

    vec3d pos[4];
    // w0 and w1 are full widths, so each edge lies half a width from the axis: 4 gives 2 to either
    // side. Corners 0 and 3 belong to p0, 1 and 2 to p1.
    vec3d_scale_add(&pos[0], p0, &side, w0 * 0.5f);
    vec3d_scale_add(&pos[1], p1, &side, w1 * 0.5f);
    vec3d_scale_add(&pos[2], p1, &side, -w1 * 0.5f);
    vec3d_scale_add(&pos[3], p0, &side, -w0 * 0.5f);

    vertex pts[4];
    for (int i = 0; i < 4; i++) {
        // templates, if given, must hold four vertices in this corner order. Their colours carry
        // over, while position and texture coordinates are overwritten.
        pts[i] = templates ? templates[i] : vertex();
        if (Cmdline_nohtl) {
            r3d_rotate_vertex(&pts[i], &pos[i]);
        } else {
            r3d_transfer_vertex(&pts[i], &pos[i]);
        }
    }

    // u runs along the rod from 0 at p0 to 1 at p1, and v runs across it.
    pts[3].u = 0.0f;
    pts[3].v = 0.0f;
    pts[2].u = 1.0f;
    pts[2].v = 0.0f;
    pts[1].u = 1.0f;
    pts[1].v = 1.0f;
    pts[0].u = 0.0f;
    pts[0].v = 1.0f;
    vertex *list[4] = {&pts[3], &pts[2], &pts[1], &pts[0]};
    return r3d_draw_poly(4, list, tmap_flags);
}

// Most divisions of the sky bitmap.
#define R3D_SKY_MAX_DIVISIONS 5

int r3d_draw_perspective_bitmap(const angles *a, float scale_x, float scale_y, int div_x, int div_y,
                                int tmap_flags)
{
    (void)div_x;
    // Clamped to 1 to 5: the grid has room for 6 points per column, and the steps below divide by
    // n.
    int n = div_y;
    if (n > R3D_SKY_MAX_DIVISIONS) {
        n = R3D_SKY_MAX_DIVISIONS;
    }
    if (n < 1) {
        n = 1;
    }

    const float screen_aspect = (gr_screen.max_h > 0) ? (float)gr_screen.max_w / (float)gr_screen.max_h : 1.0f;
    // s is centred on 0.5. With scale_x 1 on a 4:3 screen the span is about 18.83, so s runs from
    // about 0.526 to 0.474.
    const float span = scale_x * (screen_aspect + 0.55f) * 10.0f;
    const float s0 = span / 360.0f * 0.5f + 0.5f;
    const float s_step = -span / 360.0f;
    // h is centred on 0 in the same way: with scale_y 1 it goes from about 0.0139 down to -0.0139
    // in n steps.
    const float h0 = scale_y * 10.0f / 360.0f * 0.5f;
    const float h_step = -scale_y * 10.0f / 360.0f / (float)n;

    // Bank is kept apart so that it can be applied first, while the bitmap still lies around the
    // +z axis. Rotations do not commute, so one step cannot simply be exchanged for the other.
    const angles bank_only = {0.0f, a->b, 0.0f};
    const angles pitch_heading = {a->p, 0.0f, a->h};
    matrix bank_matrix, main_matrix;
    matrix_from_angles(&bank_matrix, &bank_only);
    matrix_from_angles(&main_matrix, &pitch_heading);

    vertex grid[2][R3D_SKY_MAX_DIVISIONS + 1];
    for (int i = 0; i < 2; i++) {
        for (int k = 0; k <= n; k++) {
            vec3d p, banked, turned;
            r3d_sphere_point(&p, 1000.0f, s0 + (float)i * s_step, h0 + (float)k * h_step);
            vec3d_rotate(&banked, &p, &bank_matrix);
            vec3d_rotate(&turned, &banked, &main_matrix);

            vertex *v = &grid[i][k];
            *v = vertex();
            r3d_rotate_delta_vertex(v, &turned);
            v->u = (float)i;
            v->v = (float)k / (float)n;
        }
    }

    // The depth buffer is switched off for the sky and its previous mode is restored below,
    // whereas culling is simply left on.
    const int saved_zbuffer = gr_screen.gf_zbuffer_get();
    gr_screen.gf_zbuffer_set(0);
    gr_screen.gf_set_cull(false);

    // Each division is split along the diagonal from grid[0][k] to grid[1][k + 1], so that only
    // flat triangles are drawn.
    for (int k = 0; k < n; k++) {
        vertex *first[3] = {&grid[0][k], &grid[1][k], &grid[1][k + 1]};
        r3d_draw_poly(3, first, tmap_flags);
        vertex *second[3] = {&grid[0][k], &grid[1][k + 1], &grid[0][k + 1]};
        r3d_draw_poly(3, second, tmap_flags);
    }

    gr_screen.gf_set_cull(true);
    gr_screen.gf_zbuffer_set(saved_zbuffer);
    return 1;
}

// ---------------------------------------------------------------------------
// Small operations

int r3d_check_normal_facing(const vec3d *point, const vec3d *normal)
{
    vec3d to_eye;
    vec3d_sub(&to_eye, &r3d_view_position, point);
    // A surface seen exactly edge-on gives 0 and counts as facing away.
    return (vec3d_dot(&to_eye, normal) > 0.0f) ? 1 : 0;
}

vec3d *r3d_sphere_point(vec3d *out, float radius, float a, float b)
{
    // a goes from the +x pole at 0 to the -x pole at 1, and b makes one full turn about the x
    // axis. a 0.5 with b 0 is the point straight along +z, where the sky bitmap is centred.
    const float lat = 3.14159f * a;
    const float lon = 6.28318f * b;
    out->x = radius * cosf(lat);
    out->y = radius * sinf(lat) * sinf(lon);
    out->z = radius * sinf(lat) * cosf(lon);
    return out;
}

void r3d_draw_htl_line(const vec3d *p0, const vec3d *p1)
{
    if (Cmdline_nohtl) {
        return;
    }
    gr_screen.gf_line_3d(p0, p1);
}

void r3d_draw_htl_sphere(const vec3d *position, float radius)
{
    if (Cmdline_nohtl) {
        return;
    }
    // The sphere call takes no position, so the centre is supplied by an instance frame, which
    // must be popped again to keep the stack balanced.
    r3d_start_instance_matrix(position, &vmd_identity_matrix, 1);
    gr_screen.gf_sphere(radius);
    r3d_done_instance(1);
}

// ---------------------------------------------------------------------------
// Ray sets

// Batcher of the ray sets; its destructor frees it at exit.
static geom_batcher Ray_batcher;

// A random colour byte from min up to max - 1; a minimum of 255 stays 255.
static ubyte r3d_random_colour_byte(int max, int min)
{
    if (min == 255) {
        return 255;
    }
    const int range = max - min;
    // An empty or reversed range yields min and keeps a zero out of the modulo: max 50 with min
    // 100 gives 100, while max 200 with min 100 gives 100 to 199.
    if (range <= 0) {
        return (ubyte)min;
    }
    return (ubyte)(rand_counted() % range + min);
}

void r3d_make_ray_set(ray_set *set, int count, float min_width, float max_width, const vec3d *axis,
                      const vec3d *centre, float cone_min, float cone_max, int r_max, int g_max, int b_max,
                      int r_min, int g_min, int b_min)
{
    set->centre = *centre;
    if (count < 0) {
        count = 0;
    }
    // Storage is reused while it is large enough and replaced without copying otherwise. The set's
    // entries and n_allocated must therefore be valid before the first call.
    if (count > set->n_allocated) {
        mem_free(set->entries);
        set->entries = (ray_set_entry *)mem_alloc(sizeof(ray_set_entry) * (size_t)count);
        set->n_allocated = count;
    }
    set->n_entries = count;

    // The rays spread over all directions when there is no usable axis or the cone covers a full
    // turn. The null test comes first because the others read the axis.
    const bool anywhere =
        (!axis || (axis->x == 0.0f && axis->y == 0.0f && axis->z == 0.0f) || cone_min >= VM_TWO_PI);
    vec3d unit_axis = {1.0f, 0.0f, 0.0f};
    if (!anywhere) {
        vec3d_copy_normalize(&unit_axis, axis);
    }

    for (int i = 0; i < set->n_entries; i++) {
        ray_set_entry *ray = &set->entries[i];
        ray->start = vertex();
        ray->end = vertex();
        ray->start.r = r3d_random_colour_byte(r_max, r_min);
        ray->start.g = r3d_random_colour_byte(g_max, g_min);
        ray->start.b = r3d_random_colour_byte(b_max, b_min);

        // The two vertices of a ray hold unit directions, not positions: where it points at the
        // start and at the end of its sweep.
        vec3d dir[2];
        for (int k = 0; k < 2; k++) {
            if (anywhere) {
                vec3d_rand_unit(&dir[k]);
            } else {
                vec3d_rand_in_cone_band(&dir[k], &unit_axis, cone_min, cone_max, nullptr);
            }
        }
        ray->start.x = dir[0].x;
        ray->start.y = dir[0].y;
        ray->start.z = dir[0].z;
        ray->end.x = dir[1].x;
        ray->end.y = dir[1].y;
        ray->end.z = dir[1].z;

        // A max_width of 0 asks for no variation, and every ray gets min_width.
        ray->width_factor = (max_width != 0.0f) ? rand_float_range(min_width, max_width) : min_width;
    }
}

void r3d_render_ray_set(ray_set *set, float length_scale, float intensity, float fraction)
{
    if (!set || set->n_entries < 1) {
        return;
    }
    geom_batcher_allocate(&Ray_batcher, set->n_entries, 0);
    for (int i = 0; i < set->n_entries; i++) {
        const ray_set_entry *ray = &set->entries[i];
        const vec3d from = {ray->start.x, ray->start.y, ray->start.z};
        const vec3d to = {ray->end.x, ray->end.y, ray->end.z};
        vec3d dir;
        // fraction moves each ray from its start direction toward its end direction, so raising it
        // from frame to frame makes the rays sweep.
        vec3d_slerp_toward(&dir, &from, &to, fraction);
        vec3d tip;
        vec3d_scale_add(&tip, &set->centre, &dir, length_scale);
        // The width grows with the length: a factor of 0.1 on a ray 10 long is 1 wide, so the
        // shape stays the same at any scale.
        geom_batcher_add_beam(&Ray_batcher, &set->centre, &tip, length_scale * ray->width_factor, intensity);
    }
    geom_batcher_render(&Ray_batcher, 0x103B);
}

void r3d_free_ray_set(ray_set *set)
{
    // Zeroing the counts along with the pointer lets r3d_make_ray_set fill the same set again.
    set->entries = (ray_set_entry *)mem_free(set->entries);
    set->n_allocated = 0;
    set->n_entries = 0;
}

// ---------------------------------------------------------------------------
// Screen-space rectangles

// Vertices of r3d_draw_screen_rects, six per rectangle; they only grow.
static vertex *Rect_verts = nullptr;
// Holds pointers into Rect_verts, so both arrays are replaced together and the pointers are filled
// in again for each drawing.
static vertex **Rect_list = nullptr;
static int Rect_capacity = 0;
static bool Rect_exit_registered = false;

static void r3d_free_rect_verts()
{
    Rect_verts = (vertex *)mem_free(Rect_verts);
    Rect_list = (vertex **)mem_free(Rect_list);
    Rect_capacity = 0;
}

// count is in vertices, not rectangles. Growing drops the old contents, so this must come before
// the vertices are written.
static void r3d_size_rect_verts(int count)
{
    if (!Rect_exit_registered) {
        atexit(r3d_free_rect_verts);
        Rect_exit_registered = true;
    }
    if (count <= Rect_capacity) {
        return;
    }
    r3d_free_rect_verts();
    Rect_verts = (vertex *)mem_alloc(sizeof(vertex) * (size_t)count);
    Rect_list = (vertex **)mem_alloc(sizeof(vertex *) * (size_t)count);
    Rect_capacity = count;
}

// A screen vertex already projected: position, texture coordinates, depth
// value, opaque white, codes 0.
static void r3d_screen_vertex(vertex *v, float sx, float sy, float u, float tv, float sw)
{
    *v = vertex();
    v->sx = sx;
    v->sy = sy;
    v->sw = sw;
    v->u = u;
    v->v = tv;
    v->r = v->g = v->b = v->a = 255;
    // With codes 0 the polygon route finds nothing to clip, and PF_PROJECTED marks sx and sy as
    // final. x, y and z are never filled in for these vertices.
    v->codes = 0;
    v->flags = PF_PROJECTED;
}

int r3d_draw_screen_rects(bitmap_rect_list *list, int count, int tmap_flags)
{
    // Returns before the frame is opened, so there is no state to put back.
    if (!list || count < 1) {
        return R3D_OFF_SCREEN;
    }

    r3d_start_frame(1, __FILE__, __LINE__);
    const int saved_zbuffer = gr_screen.gf_zbuffer_get();
    gr_screen.gf_zbuffer_set(0);

    const int n_verts = count * 6;
    r3d_size_rect_verts(n_verts);
    for (int i = 0; i < count; i++) {
        const bitmap_rect_list *r = &list[i];
        const float x0 = (float)r->x, y0 = (float)r->y;
        const float x1 = (float)(r->x + r->w), y1 = (float)(r->y + r->h);
        const float u0 = r->u, v0 = r->v;
        const float u1 = r->u + r->du, v1 = r->v + r->dv;
        vertex *v = &Rect_verts[i * 6];
        // Two triangles that share the diagonal from the first corner to the opposite one. Three
        // rectangles make 18 vertices, drawn in a single call.
        r3d_screen_vertex(&v[0], x0, y0, u0, v0, 0.0f);
        r3d_screen_vertex(&v[1], x1, y0, u1, v0, 0.0f);
        r3d_screen_vertex(&v[2], x1, y1, u1, v1, 0.0f);
        r3d_screen_vertex(&v[3], x0, y0, u0, v0, 0.0f);
        r3d_screen_vertex(&v[4], x1, y1, u1, v1, 0.0f);
        r3d_screen_vertex(&v[5], x0, y1, u0, v1, 0.0f);
    }
    for (int i = 0; i < n_verts; i++) {
        Rect_list[i] = &Rect_verts[i];
    }

    // Filtering is off for this drawing only, and it is on afterwards regardless of its earlier
    // setting.
    gr_screen.gf_set_filter(false);
    const int result =
        r3d_draw_poly_constant_sw(n_verts, Rect_list, tmap_flags | TMAP_FLAG_TRILIST | TMAP_FLAG_TEXTURED, 0.0f);
    gr_screen.gf_set_filter(true);

    gr_screen.gf_zbuffer_set(saved_zbuffer);
    r3d_end_frame(__FILE__, __LINE__);
    return result;
}

// The four corners of a screen rectangle, texture 0..1, at depth value sw.
static void r3d_screen_quad(vertex quad[4], float x, float y, float w, float h, float sw)
{
    // The corners go around the outline, as the polygon route expects, and not in two rows.
    r3d_screen_vertex(&quad[0], x, y, 0.0f, 0.0f, sw);
    r3d_screen_vertex(&quad[1], x + w, y, 1.0f, 0.0f, sw);
    r3d_screen_vertex(&quad[2], x + w, y + h, 1.0f, 1.0f, sw);
    r3d_screen_vertex(&quad[3], x, y + h, 0.0f, 1.0f, sw);
}

// Depth value of the screen-space quads.
#define R3D_SCREEN_QUAD_DEPTH 0.1f

int r3d_draw_screen_bitmap(float x, float y, float w, float h, int tmap_flags)
{
    r3d_start_frame(1, __FILE__, __LINE__);
    const int saved_zbuffer = gr_screen.gf_zbuffer_get();
    gr_screen.gf_zbuffer_set(0);

    vertex quad[4];
    r3d_screen_quad(quad, x, y, w, h, R3D_SCREEN_QUAD_DEPTH);
    vertex *list[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};

    gr_screen.gf_set_filter(false);
    // The depth is passed again because the constant-depth route overwrites the sw stored in the
    // corners.
    const int result = r3d_draw_poly_constant_sw(4, list, tmap_flags | TMAP_FLAG_TEXTURED, R3D_SCREEN_QUAD_DEPTH);
    gr_screen.gf_set_filter(true);

    gr_screen.gf_zbuffer_set(saved_zbuffer);
    r3d_end_frame(__FILE__, __LINE__);
    return result;
}

void r3d_draw_screen_rect_colored(int x, int y, int w, int h, int r, int g, int b, int a)
{
    r3d_start_frame(1, __FILE__, __LINE__);
    const int saved_zbuffer = gr_screen.gf_zbuffer_get();
    gr_screen.gf_zbuffer_set(0);

    vertex quad[4];
    r3d_screen_quad(quad, (float)x, (float)y, (float)w, (float)h, R3D_SCREEN_QUAD_DEPTH);
    // Replaces the opaque white from r3d_screen_vertex. The casts keep the low 8 bits, so 256
    // becomes 0; callers should stay within 0 to 255.
    for (vertex &v : quad) {
        v.r = (ubyte)r;
        v.g = (ubyte)g;
        v.b = (ubyte)b;
        v.a = (ubyte)a;
    }
    vertex *list[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};

    gr_screen.gf_set_cull(false);
    // There is no texture flag here, so the rectangle takes its look from the vertex colours and
    // alpha alone.
    r3d_draw_poly_constant_sw(4, list, TMAP_FLAG_ALPHA | TMAP_FLAG_GOURAUD | TMAP_FLAG_RGB, R3D_SCREEN_QUAD_DEPTH);
    gr_screen.gf_set_cull(true);

    gr_screen.gf_zbuffer_set(saved_zbuffer);
    r3d_end_frame(__FILE__, __LINE__);
}

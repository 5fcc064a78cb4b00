// Laser glows in view space (screen-aligned quads) and in world space.

#include "render/3dlaser.h"
#include "render/3dlaser_internal.h"

#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "graphics/2d.h"
#include "render/3d.h"

#include <cmath>

int laser_enabled = 1;

CONSOLE_COMMAND(lasers, "Toggles Lasers")
{
    console_standard_bool("lasers", "Lasers", &laser_enabled);
}

// Screen-space corner of a laser.
static void laser_corner(vertex *v, float sx, float sy, const vertex *end, float u, float tv)
{
    *v = vertex();
    v->sx = sx;
    v->sy = sy;
    // Both corners of an end take that end's z and sw, so the widening on screen does not change
    // the depth used for the texture.
    v->z = end->z;
    v->sw = end->sw;
    v->u = u;
    v->v = tv;
    v->b = 191;
}

// Rotates and projects both ends, then builds the box in pixels, so its width lies flat on the
// screen whatever the laser's slant in depth. The view and canvas must be set first, because
// projection and widths read those globals.
float laser_draw(const vec3d *p0, float w0, const vec3d *p1, float w1, int tmap_flags, float max_len)
{
    if (!laser_enabled) {
        return 0.0f;
    }
    if (!Cmdline_nohtl && (tmap_flags & TMAP_HTL_3D_UNLIT)) {
        return laser_draw_htl(p0, w0, p1, w1, 255, 255, 255, tmap_flags);
    }

    vertex start = vertex();
    vertex end = vertex();
    r3d_rotate_vertex(&start, p0);
    r3d_rotate_vertex(&end, p1);
    r3d_project_vertex(&start);
    r3d_project_vertex(&end);
    // An end with z at 0 or less has no screen position: r3d_project_vertex sets sx and sy for
    // positive z alone.
    if ((start.flags | end.flags) & PF_OVERFLOW) {
        return 0.0f;
    }
    // A bit set for both ends means that both lie beyond the same side, so no part of the line
    // between them shows.
    if (start.codes & end.codes) {
        return 0.0f;
    }

    const float x0 = start.sx, y0 = start.sy;
    float x1 = end.sx, y1 = end.sy;
    // World width to pixels: width 2 at z 100 on a 1024 wide canvas with view scale 1 gives 2 *
    // 512 * 0.01 = 10.24.
    float sw0 = w0 * r3d_view_scale.x * r3d_canvas_half_width * start.sw;
    float sw1 = w1 * r3d_view_scale.x * r3d_canvas_half_width * end.sw;

    float dx = x1 - x0;
    float dy = y1 - y0;
    float len = sqrtf(dx * dx + dy * dy);

    // The cut end takes the width the bar has at that point: length 200 cut to 50 with widths 10
    // and 2 gives 10 - 8 * 0.25 = 8.
    if (max_len > 1.0f && len > max_len) {
        const float ratio = max_len / len;
        x1 = x0 + dx * ratio;
        y1 = y0 + dy * ratio;
        sw1 = sw0 + (sw1 - sw0) * ratio;
        dx = x1 - x0;
        dy = y1 - y0;
        len = sqrtf(dx * dx + dy * dy);
    }

    float depth = (start.z + end.z) * 0.5f;
    if (depth < 0.0f) {
        depth = 0.0f;
    }

    float box_len;
    float angle;
    float widest = (sw0 > sw1) ? sw0 : sw1;
    if (widest < 1.0f) {
        widest = 1.0f;
    }
    if (len < widest) {
        // Too short for its width: a box as long as it is wide, the ends
        // widened by the difference.
        box_len = widest;
        // With length 4 and widths 10 and 2, the box is 10 long and the narrow end grows by 6 to
        // 8.
        const float grow = widest - len;
        sw1 = fminf(widest, sw1 + grow);
        sw0 = fminf(widest, sw0 + grow);
        angle = (fabsf(dx) > 0.01f) ? atan2f(dy, dx) : 0.0f;
    } else {
        box_len = len;
        angle = atan2_safe(dy, dx);
    }

    // At least half a pixel to each side, so a distant laser keeps a width of one pixel.
    const float h0 = fmaxf(sw0 * 0.5f, 0.5f);
    const float h1 = fmaxf(sw1 * 0.5f, 0.5f);
    const float c = cosf(angle);
    const float s = sinf(angle);
    const float cx = (x0 + x1) * 0.5f;
    const float cy = (y0 + y1) * 0.5f;
    const float l = box_len * 0.5f;

    vertex corners[4];
    // The corners run round the box, (-s, c) being the direction across it; u grows from start to
    // end and v across the width.
    laser_corner(&corners[0], cx - l * c - h0 * s, cy - l * s + h0 * c, &start, 0.0f, 0.0f);
    laser_corner(&corners[1], cx + l * c - h1 * s, cy + l * s + h1 * c, &end, 1.0f, 0.0f);
    laser_corner(&corners[2], cx + l * c + h1 * s, cy + l * s - h1 * c, &end, 1.0f, 1.0f);
    laser_corner(&corners[3], cx - l * c + h0 * s, cy - l * s - h0 * c, &start, 0.0f, 1.0f);
    vertex *list[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};

    gr_screen.gf_textured_polygon(4, list, tmap_flags | TMAP_FLAG_CORRECT);
    return depth;
}

float laser_draw_htl(const vec3d *p0, float w0, const vec3d *p1, float w1, int r, int g, int b, int tmap_flags)
{
    vec3d side, along, mid;
    r3d_facing_bar_axes(p0, p1, &side, &along, &mid);

    vec3d near_end, far_end;
    vec3d_scale_add(&near_end, p0, &along, -w0 * 0.5f);
    vec3d_scale_add(&far_end, p1, &along, w1 * 0.5f);

    vec3d pos[4];
    vec3d_scale_add(&pos[0], &near_end, &side, -w0 * 0.5f);
    vec3d_scale_add(&pos[1], &far_end, &side, -w1 * 0.5f);
    vec3d_scale_add(&pos[2], &far_end, &side, w1 * 0.5f);
    vec3d_scale_add(&pos[3], &near_end, &side, w0 * 0.5f);
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

    vertex corners[4];
    for (int i = 0; i < 4; i++) {
        vertex *v = &corners[i];
        *v = vertex();
        // The corner goes out in world coordinates, unrotated and marked as projected.
        r3d_transfer_vertex(v, &pos[i]);
        v->u = uv[i][0];
        v->v = uv[i][1];
        v->r = (ubyte)r;
        v->g = (ubyte)g;
        v->b = (ubyte)b;
        v->a = 255;
    }
    vertex *list[4] = {&corners[0], &corners[1], &corners[2], &corners[3]};

    gr_screen.gf_textured_polygon(4, list, tmap_flags | TMAP_FLAG_CORRECT | TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD);
    return mid.z;
}

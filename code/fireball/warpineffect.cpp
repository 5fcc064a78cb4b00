// The warp effect: the hole in space a ship arrives or leaves through, drawn
// each frame for every live warp-hole fireball with its current radius and
// the fraction of its life passed.

#include "fireball/fireballs.h"

#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "globalincs/frameclock.h"
#include "graphics/2d.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "model/modelthrust.h"
#include "nebula/neb.h"
#include "render/3d.h"

#include <cmath>

namespace {

// The burst of rays at the hole's widest moment, made on first use.
ray_set Flash_ball = {nullptr, 0, 0, {0.0f, 0.0f, 0.0f}};
// True while Flash_ball holds rays. warp_effect_render builds them once and sets this;
// warp_effect_close frees them and clears it, so a second close does nothing and a later draw
// builds them again.
bool Flash_ball_made = false;

const int WARP_TMAP_FLAGS = TMAP_FLAG_TEXTURED | TMAP_HTL_3D_UNLIT;
const uint WARP_MODEL_FLAGS = MRF_LOCK_DETAIL | MRF_UNLIT | MRF_NO_CULL | MRF_NO_NEBULA_FOG;
// The depth mode the glow is drawn with: tested, not written.
const int WARP_GLOW_ZBUFFER_MODE = 2;

// Resets the whole vertex first, because the callers pass uninitialised locals and only the
// position and texture coordinates are filled in here.
void make_vertex(vertex *v, const vec3d *point, float u, float w)
{
    *v = vertex();
    if (Cmdline_nohtl) {
        r3d_rotate_vertex(v, point);
    } else {
        r3d_transfer_vertex(v, point);
    }
    v->u = u;
    v->v = w;
}

// Draws the triangle (a, b, c) or its reverse (c, b, a), whichever the
// facing test of its own corners picks.
void draw_triangle(vertex *a, vertex *b, vertex *c)
{
    // The sign of the dot product tells on which side of the triangle's plane the coordinate
    // origin lies. Any corner would give the same sign, since the normal is perpendicular to the
    // whole plane. A zero result takes the reversed order.
    const vec3d pa = {a->x, a->y, a->z};
    const vec3d pb = {b->x, b->y, b->z};
    const vec3d pc = {c->x, c->y, c->z};
    vec3d n;
    vec3d_triangle_perp(&n, &pa, &pb, &pc);
    vertex *list[3];
    if (vec3d_dot(&n, &pa) < 0.0f) {
        list[0] = a;
        list[1] = b;
        list[2] = c;
    } else {
        list[0] = c;
        list[1] = b;
        list[2] = a;
    }
    r3d_draw_poly(3, list, WARP_TMAP_FLAGS);
}

}  // namespace

void warp_effect_render(object *objp, const matrix *orient, const vec3d *pos, int texture, float radius,
                        float life, float max_radius, int warp_3d)
{
    // Put back on the last line, so no depth mode set while drawing reaches the caller.
    const int saved_zbuffer = gr_screen.gf_zbuffer_get();

    vec3d centre;
    // Sets the centre back along the forward axis by a fixed share of the full radius: a
    // max_radius of 75 moves it 10 units. Using max_radius rather than radius keeps the centre
    // still while the hole opens and closes.
    vec3d_scale_add(&centre, pos, &orient->fvec, max_radius / -2.5f / 3.0f);
    vertex mid;
    make_vertex(&mid, &centre, 0.5f, 0.5f);

    if (Warp_glow_bitmap >= 0) {
        float alpha = 1.0f;
        if (Mission_info.flags & MISSION_FLAG_FULLNEB) {
            alpha = 1.0f - neb2_object_fog_amount(objp);
        }
        gr_screen.gf_set_bitmap(Warp_glow_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, alpha);

        float glow = radius;
        if (life >= 0.1f && life < 0.2f) {
            glow = (life - 0.1f) / 0.1f * radius;
        } else if (life >= 0.8f && life < 0.9f) {
            glow = (0.9f - life) / (0.9f - 0.8f) * radius;
        }

        // The mode returned here is restored right after the glow, so the hole itself is drawn
        // with the mode that was set on entry.
        const int glow_saved = gr_screen.gf_zbuffer_set(WARP_GLOW_ZBUFFER_MODE);
        // The noise entry changes every 15 units of mission_time. The remainder keeps the sign of
        // the time, so a negative one is flipped to stay inside the table. An entry of 0 scales
        // the glow to 0.4 of its size, an entry of 1 to 0.7.
        const int k = (int)((float)mission_time / 15.0f) % FLICKER_NOISE_COUNT;
        glow = (0.3f * Flicker_noise[k < 0 ? -k : k] + 0.4f) * glow;
        if (Cmdline_warp_flash) {
            // The even power is 1 at both ends of the life and almost nothing between. With
            // max_radius 100 it adds 150 at life 0 or 1, but only about 0.7 at life 0.1.
            glow += powf(2.0f * life - 1.0f, 24.0f) * max_radius * 1.5f;
        }
        r3d_draw_bitmap(&mid, 0, glow, WARP_TMAP_FLAGS, 0.0f);
        gr_screen.gf_zbuffer_set(glow_saved);
    }

    if (Warp_model < 0 || !(warp_3d || Cmdline_3dwarp)) {
        gr_screen.gf_set_bitmap(texture, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
        // The corners lie this far ahead of the centre, which makes the four triangles a shallow
        // funnel. At radius 50 the rim is 20 units in front of the middle and reaches 50 units up,
        // down and to each side.
        const float depth = radius / 2.5f;

        vec3d corner[4];
        const float up_sign[4] = {1.0f, 1.0f, -1.0f, -1.0f};
        const float right_sign[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        const float u[4] = {0.01f, 0.99f, 0.99f, 0.01f};
        const float w[4] = {0.01f, 0.01f, 0.99f, 0.99f};
        vertex verts[5];
        for (int i = 0; i < 4; i++) {
            corner[i] = centre;
            vec3d_add_scaled(&corner[i], &orient->uvec, up_sign[i] * radius);
            vec3d_add_scaled(&corner[i], &orient->rvec, right_sign[i] * radius);
            vec3d_add_scaled(&corner[i], &orient->fvec, depth);
            make_vertex(&verts[i], &corner[i], u[i], w[i]);
        }
        make_vertex(&verts[4], &centre, 0.5f, 0.5f);

        vertex *tl = &verts[0], *tr = &verts[1], *br = &verts[2], *bl = &verts[3], *m = &verts[4];
        // draw_triangle chooses the winding of each triangle itself, so culling must not discard
        // either order. It is switched on again afterwards whatever it was before.
        gr_screen.gf_set_cull(false);
        draw_triangle(tl, m, tr);
        draw_triangle(tr, m, br);
        draw_triangle(m, bl, br);
        draw_triangle(tl, bl, m);
        gr_screen.gf_set_cull(true);
    } else {
        // Radius 20 draws the model at its own size, radius 50 at 2.5 times. The last argument
        // grows with the hole, from 0 to 1 at full radius.
        const float scale = radius / 20.0f;
        model_set_scale_and_fade(scale, scale, scale, texture, radius / max_radius);
        const float spacing = radius * 10.0f;
        // One detail level is dropped for each ten radii of distance: radius 50 seen from 1200
        // units gives level 2. A zero radius takes level 0 instead of dividing by zero.
        model_set_locked_detail_level(spacing > 0.0f ? (int)(vec3d_dist_quick(pos, &r3d_eye_position) / spacing)
                                                     : 0);
        model_render(Warp_model, orient, pos, WARP_MODEL_FLAGS);
        // Undoes the scale, texture and fade set above, so that models drawn later do not inherit
        // them.
        model_set_scale_and_fade(1.0f, 1.0f, 1.0f, -1, -1.0f);
    }

    if (Warp_ball_bitmap >= 0) {
        if (!Flash_ball_made) {
            const vec3d axis = {0.0f, 0.0f, 1.0f};
            const vec3d origin = {0.0f, 0.0f, 0.0f};
            r3d_make_ray_set(&Flash_ball, 20, 0.1f, 0.25f, &axis, &origin, 4.0f, 0.5f, 255, 255, 255, 255, 255,
                             255);
            Flash_ball_made = true;
        }
        // Must be paired with r3d_done_instance, which is why the test for a visible flash sits
        // inside the pair and not around it.
        r3d_start_instance_matrix(pos, orient, 1);
        gr_screen.gf_set_bitmap(Warp_ball_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 0.9999f);
        const float x = 2.0f * life - 1.0f;
        // The two powers cancel at life 0 and 1, and both vanish at 0.5, so the flash peaks
        // shortly after the start and again shortly before the end. At life 0.02, x is -0.96 and
        // the flash about 3.4, giving a radius of about 1.7 times max_radius.
        const float flash = (powf(x, 4.0f) - powf(x, 128.0f)) * 4.0f;
        if (flash > 0.00001f) {
            r3d_render_ray_set(&Flash_ball, flash * max_radius * 0.5f, x * x, x * x * 6.0f);
        }
        r3d_done_instance(1);
    }

    gr_screen.gf_zbuffer_set(saved_zbuffer);
}

void warp_effect_close()
{
    if (Flash_ball_made) {
        r3d_free_ray_set(&Flash_ball);
        Flash_ball_made = false;
    }
}

CONSOLE_COMMAND(norm, "normalize a zero length vector")
{
    if (console_process) {
        // A local copy, so that normalising does not write to the shared zero vector.
        vec3d zero = vmd_zero_vector;
        vec3d_normalize(&zero);
    }
}

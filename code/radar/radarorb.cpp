// The orb radar style.

#include "radar/radarorb.h"
#include "radar/radarorb_internal.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "hud/hud.h"
#include "math/floating.h"
#include "object/object.h"
#include "radar/radar.h"
#include "radar/radarsetup.h"
#include "render/3d.h"
#include "weapon/emp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The orb projects every point itself and draws dots and lines in screen
// space, so its instances stay out of the renderer's transform: a hardware
// instance matrix would move those screen-space draws off the gauge.
#define ORB_INSTANCE_RENDERER 0

// The eye of the orb scene and its view orientation (forward reversed).
static const vec3d Orb_eye_position = {0.0f, 0.0f, -2.5f};
// The identity with z negated: a point at z = 0.8 goes to z = -0.8. The matrix is its own inverse,
// so nesting it twice gives the original coordinates back.
static const matrix Orb_view_matrix = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
vec3d Orb_rings[3][ORB_RING_POINTS];

// The view the orb replaces for its scene and puts back afterwards: the HUD's
// save covers eye and matrices, the orb also its zoom.
static float Orb_saved_zoom, Orb_saved_fov;
static vec3d Orb_saved_view_scale;

void radar_orb_build_rings()
{
    // Each step is 15 degrees: i = 6 is a quarter turn and i = 24 a full one, which repeats point
    // 0 up to rounding. Neighbouring points can therefore be joined without a wrap-around case.
    for (int i = 0; i < ORB_RING_POINTS; i++) {
        const double theta = (double)((float)i * 3.1415927f) / 12.0;
        const float c = (float)std::cos(theta);
        const float s = (float)std::sin(theta);
        Orb_rings[0][i] = {c, s, 0.0f};
        Orb_rings[1][i] = {c, 0.0f, s};
        Orb_rings[2][i] = {0.0f, c, s};
    }
}

float radar_orb_contact_radius(const vec3d *point, int size, int res)
{
    const float d = vec3d_dist(&Orb_eye_position, point);
    // At distance 2.5 the root is about 4.47. A blip of size 2 takes that and gets 4.47 / 300 =
    // 0.015; a target of size 5 keeps its own size and gets 5 / 100 = 0.05.
    const float r = std::max((float)size, sqrtf(8.0f * d));
    // The target is recognised by its size alone, so the normal and target sizes of one resolution
    // must differ.
    return size == radar_current_settings()->target_blip_size[res ? 1 : 0] ? r / 100.0f : r / 300.0f;
}

static float orb_clamp_scale(float g)
{
    return g > 1.25f ? 1.25f : std::max(0.75f, g);
}

void radar_orb_static_cone(float len, int emp, float emp_intensity, float *angle_deg, float *scale)
{
    *angle_deg = 20.0f;
    *scale = len;
    if (emp) {
        // Separate statements fix the order of the random draws. The angle can be negative: a = -2
        // and b = 0.25 give -10 degrees.
        const float a = rand_float_range(-3.0f, 3.0f);
        const float b = rand_float_range(0.0f, emp_intensity);
        *angle_deg = a * b * 20.0f;
        // The factor multiplies a length that need not be 1, so the product can leave the allowed
        // band: 1.2 x 1.2 = 1.44 is cut to 1.25.
        const float g = rand_float_range(std::max(0.75f, 0.75f * emp_intensity),
                                         std::min(1.25f, 1.25f * emp_intensity)) * len;
        *scale = orb_clamp_scale(g);
    }
}

void radar_orb_flicker_cone(float len, float *angle_deg, float *scale)
{
    *angle_deg = 10.0f;
    *scale = len;
    // The angle drawn here lies between 1 and 20 degrees, so it can also be narrower than the
    // default.
    if (rand() & 1) {
        *angle_deg = rand_float_range(0.1f, 2.0f) * 10.0f;
        *scale = orb_clamp_scale(rand_float_range(0.75f, 1.25f) * len);
    }
}

static void orb_project(vertex *v, const vec3d *point)
{
    // Zeroes the fields that the next two calls leave alone. Rotation must precede projection,
    // because it supplies the view-space position under the current instance and clears the
    // projected flag.
    std::memset(v, 0, sizeof(*v));
    r3d_rotate_vertex(v, point);
    r3d_project_vertex(v);
}

// Draws a circle at the contact and a line from it to the unit sphere in the same direction. At
// length 1.25 the line runs 0.25 inward, at 0.75 it runs 0.25 outward. No colour is set here, so
// the current one applies.
static void orb_draw_contact(const vec3d *point, int size)
{
    vec3d unit = *point;
    vec3d_normalize_quiet(&unit);
    vertex on_sphere, at_point;
    orb_project(&on_sphere, &unit);
    orb_project(&at_point, point);
    const float r = radar_orb_contact_radius(point, size, radar_res());
    // The circle gets a copy because a primitive may change its vertex, and at_point is still
    // needed for the line.
    vertex sphere_vertex = at_point;
    r3d_draw_sphere(&sphere_vertex, r);
    r3d_draw_line(&on_sphere, &at_point);
}

static void orb_draw_plain(radar_blip *blip)
{
    orb_draw_contact(&blip->position, blip->size);
}

// Draws the blip in a random direction within the cone around its
// (normalised) position, at the given length.
static void orb_draw_in_cone(radar_blip *blip, float angle_deg, float scale)
{
    vec3d dir;
    vec3d_rand_in_cone(&dir, &blip->position, angle_deg, nullptr);
    vec3d_scale(&dir, scale);
    orb_draw_contact(&dir, blip->size);
}

static void orb_draw_blip_static(radar_blip *blip)
{
    // Normalises in place, so the blip's stored position stays at unit length afterwards and its
    // former length survives only in len.
    const float len = vec3d_normalize_quiet(&blip->position);
    float angle = 0.0f, scale = 0.0f;
    radar_orb_static_cone(len, emp_active_local(), Emp_local_intensity, &angle, &scale);
    orb_draw_in_cone(blip, angle, scale);
}

static void orb_draw_blip_flicker(radar_blip *blip)
{
    const float len = vec3d_normalize_quiet(&blip->position);
    // When the channel is off the blip is skipped, but its position has already been normalised by
    // then.
    if (!radar_flicker_channel_step(radar_blip_flicker_channel(blip))) {
        return;
    }
    float angle = 0.0f, scale = 0.0f;
    radar_orb_flicker_cone(len, &angle, &scale);
    orb_draw_in_cone(blip, angle, scale);
}

static void orb_draw_blip_at(int x, int y, int size)
{
    // The orb draws no glyphs.
    (void)x;
    (void)y;
    (void)size;
}

static void orb_draw_blips(int is_static)
{
    // Inside the instance that orb_draw_rings leaves open, this second z reversal cancels the
    // first, and blips appear at their stored coordinates.
    r3d_start_instance_matrix(&vmd_zero_vector, &Orb_view_matrix, ORB_INSTANCE_RENDERER);
    radar_draw_lists(is_static, orb_draw_plain);
    r3d_done_instance(ORB_INSTANCE_RENDERER);
}

static void orb_setup_view()
{
    hud_view_state_save_restore(1);
    Orb_saved_zoom = r3d_zoom;
    Orb_saved_fov = r3d_fov;
    Orb_saved_view_scale = r3d_view_scale;
    // Closes the caller's frame, since the orb needs one with a depth buffer; orb_frame_draw opens
    // a new one without it at the end.
    r3d_end_frame(__FILE__, __LINE__);

    const int res = radar_res();
    const radar_settings *rs = radar_current_settings();
    // Without its animation the scene keeps to the radar's own size.
    int w = rs->size[res][0], h = rs->size[res][1];
    if (Radar_gauge_first_frame >= 0) {
        bm_get_info(Radar_gauge_first_frame, &w, &h);
    }
    // The clip must be set before the frame starts, because r3d_start_frame takes its canvas from
    // the clip window.
    hud_clip_with_offsets(rs->gauge_pos[res][0], rs->gauge_pos[res][1], w, h);

    r3d_start_frame(1, __FILE__, __LINE__);
    const float saved_view_zoom = View_zoom;
    // Zoom 0.75 gives a field of view of 0.75 x 80 = 60 degrees. The global holds it only during
    // the call below.
    View_zoom = 0.75f;
    r3d_set_view_matrix(&Orb_eye_position, &vmd_identity_matrix, View_zoom);
    View_zoom = saved_view_zoom;
}

static void orb_draw_rings()
{
    r3d_start_instance_matrix(&vmd_zero_vector, &Orb_view_matrix, ORB_INSTANCE_RENDERER);
    // Turns the rings with the player's ship. Only this inner instance is closed at the end of the
    // method; the outer one stays open for the blips.
    r3d_start_instance_matrix(&vmd_zero_vector, player_obj ? &player_obj->orient : &vmd_identity_matrix,
                              ORB_INSTANCE_RENDERER);

    gr_set_color(255, 255, 255);
    vertex centre;
    orb_project(&centre, &vmd_zero_vector);
    r3d_draw_sphere(&centre, 0.05f);

    vertex prev[3];
    for (int ring = 0; ring < 3; ring++) {
        orb_project(&prev[ring], &Orb_rings[ring][0]);
    }
    for (int i = 1; i < ORB_RING_POINTS; i++) {
        vertex cur[3];
        for (int ring = 0; ring < 3; ring++) {
            orb_project(&cur[ring], &Orb_rings[ring][i]);
        }
        gr_set_color(192, 96, 32);
        for (int ring = 0; ring < 2; ring++) {
            // Each draw gets its own copy, so prev and cur stay unchanged for the next step. Dots
            // mark segment starts only, as the last point coincides with the first.
            vertex dot = prev[ring], from = prev[ring], to = cur[ring];
            r3d_draw_sphere(&dot, 0.01f);
            r3d_draw_line(&from, &to);
        }
        gr_set_color(112, 16, 192);
        vertex dot = prev[2], from = prev[2], to = cur[2];
        r3d_draw_sphere(&dot, 0.01f);
        r3d_draw_line(&from, &to);
        for (int ring = 0; ring < 3; ring++) {
            prev[ring] = cur[ring];
        }
    }
    r3d_done_instance(ORB_INSTANCE_RENDERER);
}

static void orb_frame_draw(float frametime)
{
    (void)frametime;
    const int allowed = radar_frame_draw_begin();
    orb_setup_view();
    orb_draw_rings();
    radar_static_step();
    radar_blips_and_static_sound(allowed);
    // Closes the outer instance started in orb_draw_rings. Dropping either half would unbalance
    // the instance stack.
    r3d_done_instance(ORB_INSTANCE_RENDERER);
    r3d_end_frame(__FILE__, __LINE__);
    r3d_start_frame(0, __FILE__, __LINE__);
    hud_view_state_save_restore(0);
    r3d_zoom = Orb_saved_zoom;
    r3d_fov = Orb_saved_fov;
    r3d_view_scale = Orb_saved_view_scale;
    hud_clip_full_with_offsets();
}

static void orb_frame_start()
{
    Radar_mode_functions.radar_clear_blips();
}

static void orb_style_init()
{
    radar_style_init_common();
    radar_orb_build_rings();
}

static void orb_add_contact(object *objp)
{
    radar_add_contact_at_level(objp, radar_awacs_level(objp), 1);
}

// Only fills the table; radar_setup runs the initialisation later. A slot omitted here would keep
// its earlier value, which is null on the first installation.
void radar_fill_orb_functions(radar_mode_functions *funcs)
{
    funcs->radar_blip_classify = radar_blip_classify;
    funcs->radar_draw_blip_static = orb_draw_blip_static;
    funcs->radar_draw_blip_flicker = orb_draw_blip_flicker;
    funcs->radar_draw_gauge_bitmap = radar_draw_gauge_bitmap;
    funcs->radar_draw_blips = orb_draw_blips;
    funcs->radar_draw_blip_at = orb_draw_blip_at;
    funcs->radar_draw_range_text = radar_draw_range_text;
    funcs->radar_frame_start = orb_frame_start;
    funcs->radar_frame_draw = orb_frame_draw;
    funcs->radar_style_init = orb_style_init;
    funcs->radar_level_reset = radar_level_reset_common;
    funcs->radar_clear_blips = radar_clear_blips;
    funcs->radar_preload_bitmaps = radar_preload_bitmaps_common;
    funcs->radar_add_contact = orb_add_contact;
}

// Beam drawing: the sections of a firing beam, the muzzle glow and warm-up
// particles, and the lights beams cast on what they touch.

#include "weapon/beam_internal.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "math/floating.h"
#include "object/object.h"
#include "particle/particle.h"
#include "render/3d.h"

#include <string.h>

// Seconds of drawing since program start: scrolls the section textures.
static float Beam_scroll_clock = 0.0f;

// Polygon flags of a beam section and of a muzzle glow.
#define BEAM_SECTION_TMAP_FLAGS                                                                           \
    (TMAP_HTL_3D_UNLIT | 0x40 | TMAP_FLAG_GOURAUD | TMAP_FLAG_RGB | TMAP_FLAG_CORRECT | TMAP_FLAG_TEXTURED)
#define BEAM_GLOW_TMAP_FLAGS (TMAP_HTL_3D_UNLIT | TMAP_FLAG_TEXTURED)

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

static void beam_place_vertex(vertex *v, const vec3d *pos)
{
    // Without hardware transform the vertex has to be rotated into view space here; otherwise the
    // position is handed over for the hardware to transform.
    if (Cmdline_nohtl) {
        r3d_rotate_vertex(v, pos);
    } else {
        r3d_transfer_vertex(v, pos);
    }
    r3d_project_vertex(v);
}

// Draws each section as a flat strip turned towards the eye. width_factor scales all sections
// alike, and a beam with equal ends is skipped because it has no direction.
void beam_render_one(const beam_params *params, const vec3d *start, const vec3d *end, float width_factor)
{
    if (!params || !start || !end || vec3d_equal(start, end)) {
        return;
    }
    vec3d d;
    vec3d_normalized_dir(&d, end, start);
    const float length = vec3d_dist(start, end);
    // The strips may face either way, so back-face culling is off while they are drawn and on
    // again afterwards. The function pointer can be null, hence the check.
    if (gr_screen.gf_set_cull) {
        gr_screen.gf_set_cull(false);
    }
    const int count = params->section_count < MAX_BEAM_SECTIONS ? params->section_count : MAX_BEAM_SECTIONS;
    for (int s = 0; s < count; s++) {
        const beam_section_params *sec = &params->sections[s];
        if (sec->texture < 0 || sec->width <= 0.0f) {
            continue;
        }
        // One random factor widens the start by f and the end by f squared, so the far end
        // flickers more. With a flicker of 0.1, the largest f of 1.1 gives 1.1 at the muzzle and
        // 1.21 at the end.
        const float f = rand_float_range(1.0f - sec->flicker, 1.0f + sec->flicker);
        vec3d side_start, side_end, to_eye;
        // The sideways direction is worked out at each end separately, since the eye may see the
        // two ends of a long beam from very different angles.
        vec3d_normalized_dir(&to_eye, &r3d_eye_position, start);
        vec3d_cross(&side_start, &d, &to_eye);
        vec3d_normalize_quiet(&side_start);
        vec3d_normalized_dir(&to_eye, &r3d_eye_position, end);
        vec3d_cross(&side_end, &d, &to_eye);
        vec3d_normalize_quiet(&side_end);
        const float half_start = 0.5f * f * sec->width * width_factor;
        const float half_end = 0.5f * f * f * sec->width * width_factor;

        vec3d p[4];
        // The corners go round the strip: 0 and 3 at the start, 1 and 2 at the end. The texture
        // coordinates and colours below rely on this order.
        vec3d_scale_add(&p[0], start, &side_start, -half_start);
        vec3d_scale_add(&p[1], end, &side_end, -half_end);
        vec3d_scale_add(&p[2], end, &side_end, half_end);
        vec3d_scale_add(&p[3], start, &side_start, half_start);
        vertex verts[4];
        memset(verts, 0, sizeof(verts));
        vertex *list[4];
        for (int i = 0; i < 4; i++) {
            beam_place_vertex(&verts[i], &p[i]);
            list[i] = &verts[i];
        }

        float t = sec->tile_factor;
        // Tile type 1 repeats the texture by length, measured in half widths. A length of 1000, a
        // width of 10 and a tile factor of 20 give 1000 / 5 / 20 = 10 repeats. Other types use the
        // tile factor as the number of repeats, whatever the length.
        if (sec->tile_type == 1) {
            // A section without a usable tile length is stretched once.
            t = (sec->tile_factor > 0.0f && sec->width > 0.0f) ? length / (0.5f * sec->width) / sec->tile_factor
                                                               : 1.0f;
        }
        const float u0 = sec->translation * Beam_scroll_clock;
        verts[0].u = u0;
        verts[0].v = 0.0f;
        verts[1].u = u0 + t;
        verts[1].v = 0.0f;
        verts[2].u = u0 + t;
        verts[2].v = 1.0f;
        verts[3].u = u0;
        verts[3].v = 1.0f;

        // The far end fades as the beam nears its full range: at 750 of 1000 it is 255 * 0.25,
        // stored as 63. The clamp must come before the conversion to ubyte, because a beam longer
        // than its range would give a negative value. The start stays at 255.
        float a = params->range != 0.0f ? 255.0f * (1.0f - length / params->range) : 255.0f;
        a = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
        for (int i = 0; i < 4; i++) {
            const ubyte c = (i == 0 || i == 3) ? 255 : (ubyte)a;
            verts[i].r = verts[i].g = verts[i].b = verts[i].a = c;
        }
        int frame = 0;
        if (sec->frames >= 2 && sec->fps > 0) {
            // fps divides the clock, so it acts as the time each frame stays up. With fps 33 and 4
            // frames, a clock of 100 shows frame 3 and 132 starts again at frame 0.
            frame = (timestamp_now() / sec->fps) % sec->frames;
        }
        gr_screen.gf_set_bitmap(sec->texture + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 0.9999f);
        r3d_draw_poly(4, list, BEAM_SECTION_TMAP_FLAGS);
    }
    if (gr_screen.gf_set_cull) {
        gr_screen.gf_set_cull(true);
    }
}

// Draws the glow with a progress p from 0 to 1 that drives both its size and its opacity: it grows
// during warm-up, holds at full while firing and shrinks during warm-down.
void beam_render_muzzle_glow(beam_instance *b)
{
    const weapon_class_info *wip = beam_class(b);
    if (!wip || wip->beam.muzzle_glow < 0) {
        return;
    }
    const beam_params *bp = &wip->beam;
    float p;
    float k = 1.0f;
    if (beam_warming_up(b)) {
        // With a warm-up of 2000 and 500 still to go, p is 0.75. A class without a warm-up time
        // shows the full glow at once.
        p = bp->warmup > 0 ? (float)(bp->warmup - timestamp_until(b->warmup_end)) / (float)bp->warmup : 1.0f;
    } else if (beam_warming_down(b)) {
        // With a warm-down of 1000 and 250 still to go, p is 1 - 0.75 = 0.25. A class without a
        // warm-down time gets 0 and draws nothing.
        p = bp->warmdown > 0 ? 1.0f - (float)(bp->warmdown - timestamp_until(b->warmdown_end)) / (float)bp->warmdown
                             : 0.0f;
    } else {
        p = 1.0f;
        k = rand_float_range(0.9f, 1.0f);
    }
    const float r = k * p * bp->muzzle_radius;
    if (r <= 0.0f) {
        return;
    }
    vertex v;
    memset(&v, 0, sizeof(v));
    beam_place_vertex(&v, &b->start_pos);
    int frame = 0;
    if (bp->muzzle_glow_frames > 1 && bp->muzzle_glow_fps > 0) {
        frame = (timestamp_now() / bp->muzzle_glow_fps) % bp->muzzle_glow_frames;
    }
    gr_screen.gf_set_bitmap(bp->muzzle_glow + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 0.8f * p);
    r3d_draw_bitmap(&v, 0, r, BEAM_GLOW_TMAP_FLAGS, 0.0f);
    // Smaller copies are stacked on top as p rises, which brightens the core. The size and the
    // last argument add up to r in each layer. The limits test p and not r, so the random size
    // change while firing cannot switch layers on and off.
    if (p > 0.3f) {
        r3d_draw_bitmap(&v, 0, 0.75f * r, BEAM_GLOW_TMAP_FLAGS, 0.25f * r);
    }
    if (p > 0.5f) {
        r3d_draw_bitmap(&v, 0, 0.45f * r, BEAM_GLOW_TMAP_FLAGS, 0.55f * r);
    }
    if (p > 0.7f) {
        r3d_draw_bitmap(&v, 0, 0.25f * r, BEAM_GLOW_TMAP_FLAGS, 0.75f * r);
    }
}

// Works only during warm-up, so the call beam_render_all makes for a firing beam returns at once.
void beam_spawn_warmup_particles(beam_instance *b)
{
    const weapon_class_info *wip = beam_class(b);
    if (!wip || !beam_warming_up(b) || wip->beam.particle_ani < 0 || !b->shooter) {
        return;
    }
    // -1 lets the first burst out immediately; later bursts wait for the interval set below.
    if (b->next_particle_time != -1 && !beam_stamp_reached(b->next_particle_time)) {
        return;
    }
    const beam_params *bp = &wip->beam;
    b->next_particle_time = timestamp(Beam_particle_interval_ms);
    // The conversion cuts off the fraction, so a burst may be empty and rarely reaches the full
    // particle_count.
    const int n = (int)rand_float_range(0.0f, (float)bp->particle_count);
    vec3d normal = {0.0f, 0.0f, 1.0f};
    if (b->turret && b->turret->system_info) {
        normal = b->turret->system_info->turret_normal;
    }
    matrix emit;
    matrix_from_vectors(&emit, &normal, nullptr, nullptr);
    // T is in seconds: a warm-up of 2000 and a life of 0.5 make 2.5, so particles live between
    // 1.25 and 1.75 seconds.
    const float T = (float)bp->warmup / 1000.0f + bp->life;
    for (int i = 0; i < n; i++) {
        vec3d dir;
        vec3d_rand_in_cone(&dir, &emit.fvec, bp->particle_angle, &emit);
        vec3d local;
        // Positions are built in the shooter's own axes and then turned and moved into the world,
        // so the particles start around the muzzle wherever the shooter is and however it is
        // turned.
        vec3d_scale_add(&local, &b->turret_local_pos, &dir, bp->muzzle_radius * rand_float_range(0.75f, 0.9f));
        vec3d world, world_dir;
        vec3d_unrotate(&world, &local, &b->shooter->orient);
        vec3d_add_to(&world, &b->shooter->pos);
        vec3d_unrotate(&world_dir, &dir, &b->shooter->orient);
        const float life = rand_float_range(0.5f * T, 0.7f * T);
        // At this speed a particle covers about one muzzle radius in its life. It starts 0.75 to
        // 0.9 radii out and moves inwards because of the minus sign below, so it fades close to
        // the muzzle. A life of 0 would divide by zero and gives no speed.
        const float speed = life > 0.0f ? bp->muzzle_radius / life * rand_float_range(0.85f, 1.2f) : 0.0f;
        vec3d vel;
        vec3d_copy_scale(&vel, &world_dir, -speed);
        particle_create(&world, &vel, life, bp->particle_radius, 1, bp->particle_ani, -1.0f, nullptr, true);
    }
}

void beam_render_all(float frametime)
{
    beam_lists_ready();
    // The clock advances once per call, not once per beam, so all beams scroll at the same pace
    // however many are active.
    Beam_scroll_clock += frametime;
    for (beam_instance *b = ring_first(&Beams_active); b; b = ring_next(&Beams_active, b)) {
        const weapon_class_info *wip = beam_class(b);
        if (beam_firing(b) && !(b->state_flags & BEAM_BETWEEN_SHOTS)) {
            // The first firing frame draws nothing.
            if (b->time_left < b->time_total - 0.0001f && wip) {
                beam_render_one(&wip->beam, &b->start_pos, &b->end_pos, b->width_scale);
                beam_render_muzzle_glow(b);
                beam_spawn_warmup_particles(b);
            }
        } else {
            // Beams warming up or down or between shots have no sections drawn, just the glow and,
            // during warm-up, the particles.
            beam_render_muzzle_glow(b);
            beam_spawn_warmup_particles(b);
        }
    }
}

// ---------------------------------------------------------------------------
// Lights
// ---------------------------------------------------------------------------

void beam_add_light(beam_instance *b, int objnum, int source, const vec3d *point)
{
    // Requests beyond the limit are dropped. An entry keeps a pointer to the beam and not its end
    // points, so beam_apply_lights sees any shortening done by beam_apply_hits; the beam must stay
    // valid until then.
    if (Beam_light_count >= MAX_BEAM_LIGHTS) {
        return;
    }
    beam_light_entry *e = &Beam_lights[Beam_light_count++];
    e->beam = b;
    e->objnum = objnum;
    e->source = (ubyte)source;
    e->point = point ? *point : vec3d{0.0f, 0.0f, 0.0f};
}

static void beam_light_colour(const weapon_class_info *wip, float *r, float *g, float *b)
{
    *r = wip->laser_color_1.red / 255.0f;
    *g = wip->laser_color_1.green / 255.0f;
    *b = wip->laser_color_1.blue / 255.0f;
}

static float beam_light_flicker(const weapon_class_info *wip)
{
    // The light takes its flicker from the first section alone; a class without sections gives a
    // steady factor of 1.
    const float flicker = wip->beam.section_count > 0 ? wip->beam.sections[0].flicker : 0.0f;
    return rand_float_range(1.0f - flicker, 1.0f + flicker);
}

// With a point given, the light goes exactly there. With null it goes to the part of the beam
// nearest the object.
void beam_light_point(beam_instance *b, object *objp, const vec3d *point)
{
    const weapon_class_info *wip = beam_class(b);
    if (!b || !objp || !wip) {
        return;
    }
    const float f = beam_light_flicker(wip);
    const float radius = beam_width(b) * Beam_light_scale * f;
    vec3d where;
    if (point) {
        where = *point;
    } else {
        float dist = 0.0f;
        vec3d_closest_point_on_segment(&objp->pos, &b->start_pos, &b->end_pos, &where, &dist);
        // The distance is measured to the object's centre. With a light radius of 300, an object
        // centred 350 from the beam gets no light.
        if (dist > radius) {
            return;
        }
    }
    float r, g, bl;
    beam_light_colour(wip, &r, &g, &bl);
    light_add_point_for_object(&where, radius * 0.0001f, radius, 1.0f, r, g, bl, OBJ_INDEX(objp), 0.0f, 0.0f, 0.0f,
                               false);
}

void beam_light_tube(beam_instance *b, object *objp, const vec3d *start, const vec3d *end)
{
    const weapon_class_info *wip = beam_class(b);
    if (!b || !objp || !wip) {
        return;
    }
    const float f = beam_light_flicker(wip);
    const float w = beam_width(b);
    float r, g, bl;
    beam_light_colour(wip, &r, &g, &bl);
    // The same random factor scales both the reach and the 0.1 strength, so the tube grows and
    // brightens together.
    light_add_tube_segment(start, end, 1.0f, w * Beam_light_scale * f, 0.1f * f, r, g, bl, OBJ_INDEX(objp), 0.0f,
                           0.0f, 0.0f, false);
}

void beam_apply_lights()
{
    for (int i = 0; i < Beam_light_count; i++) {
        beam_light_entry *e = &Beam_lights[i];
        beam_instance *b = e->beam;
        const weapon_class_info *wip = beam_class(b);
        if (!b || !wip || e->objnum < 0 || e->objnum >= MAX_OBJECTS) {
            continue;
        }
        object *objp = &obj_array[e->objnum];
        vec3d dir, point;
        switch (e->source) {
        case 1:
            if (objp->type == OBJ_ASTEROID || objp->type == OBJ_DEBRIS) {
                beam_light_point(b, objp, nullptr);
            } else if (objp->type == OBJ_SHIP) {
                // A big ship can lie along much of the beam, so it is lit by the whole length; for
                // a smaller one a single point at the nearest spot is enough.
                if (beam_class_is_big(beam_ship_of(objp))) {
                    beam_light_tube(b, objp, &b->start_pos, &b->end_pos);
                } else {
                    beam_light_point(b, objp, nullptr);
                }
            }
            break;
        case 0:
            vec3d_normalized_dir(&dir, &b->end_pos, &b->start_pos);
            // The muzzle light sits a little way down the beam: a muzzle radius of 10 puts it 40
            // units in front of the start.
            vec3d_scale_add(&point, &b->start_pos, &dir, 4.0f * wip->beam.muzzle_radius);
            beam_light_point(b, objp, &point);
            break;
        case 2:
            // This direction runs from the hit back to the muzzle, so with a muzzle radius of 10
            // the light hangs 50 units in front of the struck surface and can shine on it.
            vec3d_normalized_dir(&dir, &b->start_pos, &e->point);
            vec3d_scale_add(&point, &e->point, &dir, 5.0f * wip->beam.muzzle_radius);
            beam_light_point(b, objp, &point);
            break;
        default:
            break;
        }
    }
}

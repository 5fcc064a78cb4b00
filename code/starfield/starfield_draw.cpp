// Drawing the sky: star points with their tails, motion dust, the subspace
// tunnel, the background model, suns with their glows and lens flares, and
// the background bitmaps; also the "stars" and "subspace_set" consoles.

#include "starfield/starfield.h"
#include "starfield/starfield_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "model/modelthrust.h"
#include "nebula/neb.h"
#include "nebula/oldneb.h"
#include "render/3d.h"
#include "render/3dlaser.h"
#include "supernova/supernova.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Draws the sky around the eye: starfield_draw switches depth buffering off and then runs the
// subspace tunnel, the old nebula, the background model, stars, dust, suns and bitmaps in that
// order, so later layers cover earlier ones. Stars and dust specks live in fixed arrays, and each
// frame stores the view positions or eye offsets from which the next one draws its tails;
// starfield_camera_cut discards that history. Dust clips, background model and bitmap grids must
// be loaded or built beforehand, while the tunnel loads its models on first use. Rendering_to_env
// holds for one starfield_draw and keeps the environment pass from scrolling the tunnel, adding
// lights or drawing dust. The console commands at the end change the settings that the drawing
// reads.
star_point Star_points[MAX_STARS];
int Num_stars = 500;
int Last_stars_filled = 0;
// In field order: flags, longest tail, cap, dim and tail share. "stars default" sets these same
// values through stars_set, so a change here needs the same change there.
star_settings Star_settings = {STAR_FLAG_TAIL | STAR_FLAG_DIM, 0.04f, 75.0f, 7800.0f, 0.75f};
dust_speck Dust_specks[MAX_DUST_SPECKS];
dust_clip Dust_sets[2][MAX_DUST_CLIPS] = {
    {{-1, 0, "debris01"}, {-1, 0, "debris02"}, {-1, 0, "debris03"}, {-1, 0, "debris04"}},
    {{-1, 0, "Neb01-64"}, {-1, 0, "Neb01-64"}, {-1, 0, "Neb01-64"}, {-1, 0, "Neb01-64"}},
};
dust_clip *Dust_set_current = Dust_sets[DUST_SET_NORMAL];
// Which set has its clips loaded: 0 for none yet, 1 for normal, 2 for nebula. Dust_set_current
// cannot tell this, because it points at the normal set from the start, before anything is loaded.
int Dust_set_loaded = 0;
// While non-zero, draw_dust restarts the trail of each speck from the present eye; it clears the
// flag after a full pass.
int Dust_reset = 1;
int Dust_table_count[2] = {0, 0};

int Subspace_model_inner = -1;
int Subspace_model_outer = -1;
int Subspace_glow_bitmap = -1;
// Scroll state of the tunnel, kept from frame to frame as fractions of one texture repeat or one
// full turn and wrapped once past 1.
float Subspace_offset_u = 0.0f;
float Subspace_offset_u_inner = 0.0f;
float Subspace_offset_v = 0.0f;
float Subspace_glow_time = 0.0f;
float Subspace_u_speed = 0.07f;
float Subspace_v_speed = 0.05f;

int Background_model = -1;
int Background_model_texture = -1;

int Rendering_to_env = 0;
int Num_suns_drawn = 0;
int Bitmap_vertex_buffer = -1;

namespace {

// Bits of Detail_toggles read here (the star bit is DETAIL_TOGGLE_STARS).
const int TOGGLE_NEBULAS = 0x2;
const int TOGGLE_MOTION_DUST = 0x4;

const float STAR_DIRECTION_RANGE = 8192.0f;
// Must lie between the two limits below. A speck made 50 from the eye passes the 14 to 60 check at
// the end of its first frame; outside that range it would be retired in the frame that made it.
const float DUST_SPAWN_DISTANCE = 50.0f;
const float DUST_MIN_DISTANCE = 14.0f;
const float DUST_MAX_DISTANCE = 60.0f;
const float DUST_MAX_LENGTH = 25.0f;
const float BITMAP_SPHERE_RADIUS = 1000.0f;

// Texture-map flags of the sky's bitmaps.
const int SKY_TMAP_PLAIN = TMAP_FLAG_TEXTURED;                            // suns, glows, flares
const int SKY_TMAP_OPAQUE = TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT;       // blended bitmaps
const int SKY_TMAP_XPARENT = TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT | 0x20;  // transparent bitmaps
const int DUST_TMAP_FLAGS = TMAP_FLAG_TEXTURED | 0x20;
const int BITMAP_VERTEX_FORMAT = 0x21;  // positions and one set of texture coordinates

// Render flags of the sky's models.
const uint SUBSPACE_RENDER_FLAGS = MRF_ALL_TRANSPARENT | MRF_UNLIT | MRF_SHOW_THRUSTERS;
const uint BACKGROUND_RENDER_FLAGS = MRF_NO_CULL | MRF_NO_ZBUFFER | MRF_ALL_TRANSPARENT | MRF_UNLIT;

const char *const SUBSPACE_MODEL_INNER = "subspace_small.tof";
const char *const SUBSPACE_MODEL_OUTER = "subspace_big.tof";
const char *const SUBSPACE_GLOW = "SunGlow01";

mesh_list Bitmap_mesh = {0, 0, nullptr, nullptr, 0};

bool full_nebula_mission()
{
    return (Mission_info.flags & MISSION_FLAG_FULLNEB) != 0;
}

// The frame of an animation at the game clock (a still image is itself).
int animated_frame(int bitmap, int frame_count, int fps)
{
    if (fps > 0 && frame_count > 0) {
        return bitmap + (timestamp_now() / fps) % frame_count;
    }
    return bitmap;
}

void set_bitmap(int bitmap, int mode, float alpha)
{
    gr_screen.gf_set_bitmap(bitmap, mode, GR_BITBLT_MODE_NORMAL, alpha);
}

// ------------------------------------------------------------ stars

void draw_stars()
{
    // After a camera cut or a new star set the stored positions belong to another view. Filling
    // them with the current view positions makes the movement zero, so no star draws a streak
    // across the jump.
    if (!Last_stars_filled) {
        for (int i = 0; i < Num_stars; i++) {
            vertex v = vertex();
            r3d_rotate_delta_vertex(&v, &Star_points[i].pos);
            Star_points[i].last_star_pos = {v.x, v.y, v.z};
        }
    }

    // The detail level gives quarters of the star count: 500 stars at star_count 2 draw 250. The
    // min below keeps a level above 4 from running past Num_stars.
    int n = Num_stars * Detail.star_count / 4;
    n = std::min(n, Num_stars);
    if (n <= 0) {
        return;
    }

    const bool use_lines = (Star_settings.flags & STAR_FLAG_ANTIALIAS) || gr_screen.mode == GR_OPENGL;
    for (int i = 0; i < n; i++) {
        star_point *sp = &Star_points[i];
        vertex p1 = vertex();
        vertex p2 = vertex();
        r3d_rotate_delta_vertex(&p2, &sp->pos);
        // A star with any clip code set is dropped before projection, and one whose projection
        // overflows is dropped after it, so screen coordinates are read only when they are valid.
        bool drawable = p2.codes == 0 && !(r3d_project_vertex(&p2) & PF_OVERFLOW);
        if (drawable && (Star_settings.flags & (STAR_FLAG_TAIL | STAR_FLAG_DIM))) {
            const vec3d head = {p2.x, p2.y, p2.z};
            const float d = vec3d_dist_quick(&sp->last_star_pos, &head);
            // Limits the movement before the tail share is applied. With the defaults, a star that
            // moved 0.08 gets ratio 0.04 / 0.08 = 0.5 and a tail of 0.5 * 0.75 * 0.08 = 0.03; one
            // that moved 0.02 keeps ratio 1 and gets 0.015.
            const float ratio = (d > Star_settings.max_length) ? Star_settings.max_length / d : 1.0f;
            vec3d back;
            vec3d_sub(&back, &sp->last_star_pos, &head);
            p1.x = head.x + ratio * Star_settings.tail * back.x;
            p1.y = head.y + ratio * Star_settings.tail * back.y;
            p1.z = head.z + ratio * Star_settings.tail * back.z;
            p1.flags = 0;
            const vec3d tail_end = {p1.x, p1.y, p1.z};
            // The tail end is a computed point, so it needs its own clip codes and projection. If
            // it falls outside the view the whole star is skipped for this frame, as neither end
            // is clipped here.
            p1.codes = r3d_code_point(&tail_end);
            drawable = p1.codes == 0 && !(r3d_project_vertex(&p1) & PF_OVERFLOW);
        } else if (drawable) {
            // Without a tail the star is a point: its tail end is its head.
            p1 = p2;
        }
        // Stored before the skip below, so that a star outside the view keeps an up-to-date
        // position and does not come back with a tail built from many frames of turning.
        sp->last_star_pos = {p2.x, p2.y, p2.z};
        if (!drawable) {
            continue;
        }

        gr_set_color_record(&sp->col);
        if (use_lines) {
            // Both ends are cut to whole pixels first, so the length test below works on the pixel
            // distance that will be drawn.
            p1.sx = (float)(int)p1.sx;
            p1.sy = (float)(int)p1.sy;
            p2.sx = (float)(int)p2.sx;
            p2.sy = (float)(int)p2.sy;
            if (p1.sx == p2.sx && p1.sy == p2.sy) {
                p1.sx += 1.0f;
            }
            const float dx = p1.sx - p2.sx;
            const float dy = p1.sy - p2.sy;
            // Tails of up to 2 pixels become a one pixel step to the right, which keeps slow or
            // resting stars the same small mark whichever way they drift. A tail of (1, 1) has
            // squared length 2 and is replaced; (2, 1) gives 5 and stays.
            if (dx * dx + dy * dy <= 4.0f) {
                p1.sx = p2.sx + 1.0f;
                p1.sy = p2.sy;
            }
            gr_screen.gf_vertex_line(&p1, &p2);
        } else if (Star_settings.flags & STAR_FLAG_TAIL) {
            gr_screen.gf_line((int)p1.sx, (int)p1.sy, (int)p2.sx, (int)p2.sy, false);
        } else {
            gr_screen.gf_pixel((int)p2.sx, (int)p2.sy, false);
        }
    }
}

// ------------------------------------------------------------ dust

void draw_dust()
{
    if (!Dust_set_current) {
        return;
    }
    const bool neb_drawing = full_nebula_mission() && Neb2_render_mode != NEB2_RENDER_NONE;
    gr_set_color(0, 0, 0);
    if (full_nebula_mission()) {
        gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    }

    for (int i = 0; i < MAX_DUST_SPECKS; i++) {
        dust_speck *ds = &Dust_specks[i];
        // An inactive slot is refilled at once: a random direction, scaled to the spawn distance
        // and added to the eye. Slots emptied at the end of one frame are therefore back in the
        // next, and the number of specks stays constant.
        if (!ds->active) {
            vec3d dir;
            dir.x = (float)(rand_counted() - 0x3FFFFFFF) / 65536.0f;
            dir.y = (float)(rand_counted() - 0x3FFFFFFF) / 65536.0f;
            dir.z = (float)(rand_counted() - 0x3FFFFFFF) / 65536.0f;
            vec3d_normalize_quiet(&dir);
            vec3d_scale_add(&ds->pos, &r3d_eye_position, &dir, DUST_SPAWN_DISTANCE);
            ds->active = 1;
            ds->clip = i % MAX_DUST_CLIPS;
            // Gives one of four sizes: 0, 0.12, 0.24 or 0.36 normally, and 0, 0.5, 1 or 1.5 while
            // the nebula is being drawn.
            ds->size = (float)(rand_counted() % 4) * (neb_drawing ? 0.5f : 0.12f);
            // A new speck has no previous frame, so its trail is measured from the present eye and
            // starts with no length.
            vec3d_sub(&ds->trail, &ds->pos, &r3d_eye_position);
        }
        if (Dust_reset) {
            vec3d_sub(&ds->trail, &ds->pos, &r3d_eye_position);
        }

        vertex pnt = vertex();
        r3d_rotate_vertex(&pnt, &ds->pos);
        const dust_clip *clip = &Dust_set_current[ds->clip];
        if (pnt.codes == 0 && clip->bitmap >= 0 && clip->frame_count > 0) {
            // Slots differ in animation speed so the specks do not change frame together: slot 0
            // steps every 10000 units of mission_time, slot 7 every 80000, and slot 8 is back at
            // 10000.
            const int period = 10000 + (i % 8) * 10000;
            const int frame = (int)((mission_time / period) % clip->frame_count);
            set_bitmap(clip->bitmap + frame, GR_ALPHABLEND_FILTER, neb_drawing ? 0.3f : 1.0f);
            vec3d tail_end;
            // The trail holds the speck's offset from the previous eye, so adding the present eye
            // gives the point where the speck would be had it moved along with the viewer. With
            // the speck at z 50 and the eye going from z 0 to 2, the tail ends at 52, a streak as
            // long as the eye's movement.
            vec3d_add(&tail_end, &ds->trail, &r3d_eye_position);
            laser_draw(&ds->pos, ds->size, &tail_end, ds->size, DUST_TMAP_FLAGS, DUST_MAX_LENGTH);
        }

        // Must come after the draw, which still needs the previous frame's offset. The new offset
        // serves twice: as the next frame's trail and for the distance check below.
        vec3d_sub(&ds->trail, &ds->pos, &r3d_eye_position);
        const float dist = vec3d_mag_quick(&ds->trail);
        if (dist < DUST_MIN_DISTANCE || dist > DUST_MAX_DISTANCE) {
            ds->active = 0;
        }
    }
    Dust_reset = 0;
}

void release_dust_set(dust_clip *set)
{
    // Returns the slots to the unloaded state. The -1 both stops a second release of the same
    // handle and makes draw_dust skip the clip.
    for (int i = 0; i < MAX_DUST_CLIPS; i++) {
        if (set[i].bitmap >= 0) {
            bm_release(set[i].bitmap);
        }
        set[i].bitmap = -1;
        set[i].frame_count = -1;
    }
}

void load_dust_set(dust_clip *set)
{
    for (int i = 0; i < MAX_DUST_CLIPS; i++) {
        int fps = 0;
        set[i].bitmap = bm_load_animation(set[i].name, &set[i].frame_count, &fps, 0, CF_TYPE_ANY);
        // The name is tried as an animation first and as a still image second. The frame count of
        // a still is set to 1 by hand, since draw_dust divides by it and skips clips with a count
        // of 0 or less.
        if (set[i].bitmap < 0) {
            set[i].bitmap = bm_load(set[i].name);
            set[i].frame_count = 1;
        }
        if (set[i].bitmap < 0) {
            Error("Couldn't load animation/bitmap '%s'\n", set[i].name);
        }
    }
}

// ------------------------------------------------------------ subspace

void render_tunnel(int model_num, float u_offset, float v_angle, int glow_frame)
{
    angles a = {0.0f, v_angle, 0.0f};
    matrix orient;
    matrix_from_angles(&orient, &a);

    // The offset goes to the model code through this structure and, unless Cmdline_nohtl is set,
    // to the renderer as texture panning. Panning is switched off again right after the model,
    // while this flag stays on until draw_subspace has rendered both tunnels.
    Model_texture_scroll.enabled = 1;
    Model_texture_scroll.u_offset = 1.0f - u_offset;
    Model_texture_scroll.v_offset = 0.0f;
    const float scale[3] = {1.0f, 1.0f, 1.0f};
    model_set_thruster_info(0, scale, -1, Subspace_glow_bitmap, Flicker_noise[glow_frame], false, nullptr);
    model_set_alpha(1.0f);
    if (!Cmdline_nohtl) {
        gr_screen.gf_set_texture_panning(0.0f, 1.0f - u_offset, true);
    }
    model_render(model_num, &orient, &r3d_eye_position, SUBSPACE_RENDER_FLAGS);
    if (!Cmdline_nohtl) {
        gr_screen.gf_set_texture_panning(0.0f, 0.0f, false);
    }
}

void draw_subspace(float frametime)
{
    // Loaded by the first frame that shows the tunnel. As long as an index stays negative, the
    // load is tried again on the next call.
    if (Subspace_model_inner < 0) {
        Subspace_model_inner = model_load(SUBSPACE_MODEL_INNER);
    }
    if (Subspace_model_outer < 0) {
        Subspace_model_outer = model_load(SUBSPACE_MODEL_OUTER);
    }
    if (Subspace_glow_bitmap < 0) {
        Subspace_glow_bitmap = bm_load(SUBSPACE_GLOW);
    }

    int glow_frame = 0;
    // The environment pass draws the tunnel with the offsets it finds and with glow frame 0.
    // Advancing them there too would make the tunnel run faster whenever that pass is drawn.
    if (!Rendering_to_env) {
        Subspace_glow_time = std::max(0.0f, Subspace_glow_time + frametime);
        // Bounds the loop below to about a hundred passes after a very long frame step. The loop
        // then keeps the fraction of a second: 1.25 becomes 0.25, which picks noise entry
        // (int)(0.25 * 15) = 3.
        if (Subspace_glow_time > 100.0f) {
            Subspace_glow_time = 0.0f;
        }
        while (Subspace_glow_time > 1.0f) {
            Subspace_glow_time -= 1.0f;
        }
        glow_frame = std::max(0, std::min((int)(Subspace_glow_time * 15.0f), FLICKER_NOISE_COUNT - 1));

        Subspace_offset_u += frametime * Subspace_u_speed;
        Subspace_offset_u_inner += frametime * Subspace_u_speed * 3.0f;
        Subspace_offset_v += frametime * Subspace_v_speed;
        // Dropping a whole unit leaves the picture unchanged, because 1 is a full texture repeat
        // for u and a full turn for v: 1.02 continues as 0.02.
        for (float *offset : {&Subspace_offset_u, &Subspace_offset_u_inner, &Subspace_offset_v}) {
            if (*offset > 1.0f) {
                *offset -= 1.0f;
            }
        }
    }

    const int saved_zbuffer = gr_screen.gf_zbuffer_set(0);
    Model_texture_scroll.r = Model_texture_scroll.g = Model_texture_scroll.b = 255;
    // The outer model is drawn first so that the inner one lies over it with depth buffering off.
    // The inner one turns the opposite way and its texture scrolls three times as fast.
    render_tunnel(Subspace_model_outer, Subspace_offset_u, Subspace_offset_v * 6.2831855f, glow_frame);
    model_set_outline_color(255, 255, 255);
    render_tunnel(Subspace_model_inner, Subspace_offset_u_inner, -Subspace_offset_v * 6.2831855f, glow_frame);
    Model_texture_scroll.enabled = 0;
    gr_screen.gf_zbuffer_set(saved_zbuffer);
}

// ------------------------------------------------------------ suns

void sun_direction(const starfield_bitmap_instance &sbi, vec3d *out)
{
    // The direction is the forward axis turned by the placement angles, so it depends on neither
    // the sun's image nor its scale.
    matrix m;
    matrix_from_angles(&m, &sbi.ang);
    const vec3d z = {0.0f, 0.0f, 1.0f};
    vec3d_rotate(out, &z, &m);
}

float supernova_scale()
{
    // Grows the suns and their glows during a supernova: a fraction of 0.5 gives 1 + 3 * 0.5 = 2.5
    // times the size. Without one the scale is 1.
    return supernova_get_state() ? 1.0f + 3.0f * supernova_fraction() : 1.0f;
}

void draw_lens_flare(const vertex *sun, const starfield_bitmap *sb)
{
    // Twice the way from the sun to the middle of the clip area, so position 0 lies on the sun,
    // 0.5 on the centre and 1 on the mirrored point. With the centre at 512 and the sun at 300, dx
    // is 424 and position 1 lands at 724.
    const float dx = 2.0f * ((float)(gr_screen.clip_right - gr_screen.clip_left) * 0.5f - sun->sx);
    const float dy = 2.0f * ((float)(gr_screen.clip_bottom - gr_screen.clip_top) * 0.5f - sun->sy);
    // Goes through the textures on the outside and the glows on the inside, so each loaded texture
    // is set once for all glows that use it. A glow with texture -1 matches no j and is not drawn.
    for (int j = 0; j < sb->flare_texture_count && j < MAX_FLARE_TEXTURES; j++) {
        if (sb->flare_textures[j].bitmap < 0) {
            continue;
        }
        set_bitmap(sb->flare_textures[j].bitmap, GR_ALPHABLEND_FILTER, 0.999f);
        for (int i = 0; i < sb->flare_glow_count && i < MAX_FLARE_GLOWS; i++) {
            const flare_glow_info &glow = sb->flare_glows[i];
            if (glow.texture != j) {
                continue;
            }
            // Starts from a copy of the sun's projected vertex and moves only the screen position,
            // so each glow keeps the sun's depth. The caller must have projected the vertex
            // already.
            vertex v = *sun;
            v.sx = sun->sx + dx * glow.position;
            v.sy = sun->sy + dy * glow.position;
            r3d_draw_bitmap(&v, 0, 0.05f * glow.scale, SKY_TMAP_PLAIN, 0.0f);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- drawing

void starfield_draw(int show_stars, int show_suns, int show_nebulas, int show_subspace, int env, float frametime)
{
    const int saved_zbuffer = gr_screen.gf_zbuffer_get();
    gr_screen.gf_zbuffer_set(0);
    Rendering_to_env = env;

    if (show_subspace) {
        draw_subspace(frametime);
    }

    // The count can come from the mission, and the loops in draw_stars index Star_points with it,
    // so it is held within the array before any use.
    Num_stars = std::min(std::max(Num_stars, 0), MAX_STARS);

    if (show_nebulas && (Detail_toggles & TOGGLE_NEBULAS) && Neb2_render_mode != NEB2_RENDER_POF &&
        Neb2_render_mode != NEB2_RENDER_LAME) {
        old_nebula_render();
    }

    if (Neb2_render_mode != NEB2_RENDER_POLY && Neb2_render_mode != NEB2_RENDER_LAME && show_stars) {
        // The model is rendered with the nebula mode set to none and the mode is put back straight
        // after, because the dust, later in this call, still reads it.
        const int saved_mode = Neb2_render_mode;
        Neb2_render_mode = NEB2_RENDER_NONE;
        starfield_draw_background_model();
        Neb2_render_mode = saved_mode;
    } else if (!show_subspace) {
        starfield_draw_background_model();
    }

    if (!env && show_stars && (Detail_toggles & DETAIL_TOGGLE_STARS) && !full_nebula_mission() &&
        supernova_get_state() <= SUPERNOVA_CLOSE) {
        draw_stars();
    }
    Last_stars_filled = 1;

    if (!Rendering_to_env && (Detail_toggles & TOGGLE_MOTION_DUST) && supernova_get_state() <= SUPERNOVA_CLOSE &&
        !Cmdline_nomotiondebris) {
        draw_dust();
    }

    if (show_suns) {
        starfield_draw_suns(1);
        starfield_draw_bitmaps(1);
    }

    gr_screen.gf_zbuffer_set(saved_zbuffer);
    Rendering_to_env = 0;
}

void starfield_camera_cut()
{
    // Only marks the history as stale; the next draw_stars and draw_dust rebuild it from the view
    // they are given. Star directions and active specks stay as they are.
    Last_stars_filled = 0;
    Dust_reset = 1;
}

void starfield_create_stars()
{
    // Fills the whole array and not just Num_stars entries, so the count can be raised later
    // without making new stars.
    for (int i = 0; i < MAX_STARS; i++) {
        vec3d v;
        // Picks points in a cube with coordinates from -8192 to 8191 and throws away those outside
        // the sphere. Normalizing the cube's corners as well would crowd the stars along its
        // diagonals.
        do {
            v.x = (float)(rand_counted() & 0x3FFF) - STAR_DIRECTION_RANGE;
            v.y = (float)(rand_counted() & 0x3FFF) - STAR_DIRECTION_RANGE;
            v.z = (float)(rand_counted() & 0x3FFF) - STAR_DIRECTION_RANGE;
        } while (v.x * v.x + v.y * v.y + v.z * v.z >= STAR_DIRECTION_RANGE * STAR_DIRECTION_RANGE);
        vec3d_copy_normalize(&Star_points[i].pos, &v);

        // Each colour part falls in 192 to 254, so the stars are near white with a slight tint;
        // the alpha of 24 to 215 makes the difference between faint and bright ones.
        const int red = rand_counted() % 63 + 192;
        const int green = rand_counted() % 63 + 192;
        const int blue = rand_counted() % 63 + 192;
        const int alpha = rand_counted() % 192 + 24;
        gr_init_alphacolor(&Star_points[i].col, red, green, blue, alpha, AC_TYPE_BLEND);
    }
    // Zero means inactive, so the next draw_dust spawns all specks around the eye of that moment.
    memset(Dust_specks, 0, sizeof(Dust_specks));
    Last_stars_filled = 0;
}

void starfield_load_dust(int nebula)
{
    if (Cmdline_nomotiondebris) {
        return;
    }
    const int wanted = nebula ? 2 : 1;
    if (Dust_set_loaded == wanted) {
        return;
    }
    // The current set is released before the pointer moves, as it is the only one that can be
    // loaded. On the first call its clips are still -1 and nothing is released.
    if (Dust_set_current) {
        release_dust_set(Dust_set_current);
    }
    Dust_set_current = Dust_sets[nebula ? DUST_SET_NEBULA : DUST_SET_NORMAL];
    load_dust_set(Dust_set_current);
    Dust_set_loaded = wanted;
}

void starfield_set_background_model(const char *model_name, const char *texture_name)
{
    // The old pair goes first, whatever the new names are, so calling with an empty model name is
    // the way to remove the background. A texture name without a model name is ignored.
    if (Background_model_texture >= 0) {
        bm_unload(Background_model_texture);
    }
    if (Background_model >= 0) {
        model_unload(Background_model);
    }
    Background_model_texture = -1;
    Background_model = -1;
    if (model_name && model_name[0]) {
        Background_model = model_load(model_name);
        if (texture_name && texture_name[0]) {
            Background_model_texture = bm_load(texture_name);
        }
    }
}

void starfield_draw_background_model()
{
    if (Background_model < 0) {
        return;
    }
    uint flags = BACKGROUND_RENDER_FLAGS;
    if (Background_model_texture >= 0) {
        model_set_forced_bitmap(Background_model_texture);
        flags |= MRF_FORCE_BITMAP;
    }
    model_set_alpha(1.0f);
    model_render(Background_model, &vmd_identity_matrix, &r3d_eye_position, flags);
    // The forced texture is a setting of the model code and outlives the render call; left on, it
    // would cover the models drawn afterwards.
    model_set_forced_bitmap(-1);
}

// ---------------------------------------------------------------- suns and bitmaps

void starfield_get_sun_direction(int index, vec3d *out)
{
    if (!out || index < 0 || index >= (int)Placed_suns.size()) {
        return;
    }
    sun_direction(Placed_suns[index], out);
}

int starfield_sun_has_glare(int index)
{
    const starfield_bitmap *sb = starfield_get_placed_type(index, 1);
    return (sb && sb->glare) ? 1 : 0;
}

void starfield_draw_suns(int show)
{
    if (!show) {
        return;
    }
    // Restarted on each call that draws, so it holds the count of the latest pass only, and only
    // suns for which r3d_draw_bitmap returned 0 are counted.
    Num_suns_drawn = 0;
    for (const starfield_bitmap_instance &sbi : Placed_suns) {
        if (sbi.star_bitmap_index < 0) {
            break;
        }
        if (sbi.star_bitmap_index >= (int)Sun_table.size()) {
            continue;
        }
        const starfield_bitmap &sb = Sun_table[sbi.star_bitmap_index];
        if (sb.bitmap < 0) {
            continue;
        }
        vec3d dir;
        sun_direction(sbi, &dir);
        vec3d_normalize_quiet(&dir);
        // The light is added before the sun is known to be in view, so a sun behind the eye still
        // lights the scene. The environment pass skips this, or the same sun would be added again.
        if (!Rendering_to_env) {
            light_add_directional(&dir, sb.light_intensity, sb.light_r, sb.light_g, sb.light_b, sb.specular_r,
                                  sb.specular_g, sb.specular_b, true);
        }
        const float s = supernova_scale();
        set_bitmap(animated_frame(sb.bitmap, sb.frame_count, sb.fps), GR_ALPHABLEND_FILTER, 0.999f);
        vertex v = vertex();
        r3d_rotate_delta_vertex(&v, &dir);
        if (r3d_draw_bitmap(&v, 0, 0.05f * sbi.scale_x * s, SKY_TMAP_PLAIN, 0.0f) == 0) {
            Num_suns_drawn++;
        }
    }
}

void starfield_draw_sun_glow(int index)
{
    if (index < 0 || index >= (int)Placed_suns.size()) {
        return;
    }
    const starfield_bitmap_instance &sbi = Placed_suns[index];
    const starfield_bitmap *sb = starfield_get_placed_type(index, 1);
    if (!sb || sb->glow_bitmap < 0) {
        return;
    }
    vec3d dir;
    sun_direction(sbi, &dir);
    vec3d_normalize_quiet(&dir);
    const float s = supernova_scale();
    set_bitmap(animated_frame(sb->glow_bitmap, sb->glow_frame_count, sb->glow_fps), GR_ALPHABLEND_FILTER, 0.5f);
    vertex v = vertex();
    r3d_rotate_delta_vertex(&v, &dir);
    // The factor is twice the 0.05 of starfield_draw_suns, so at equal bitmap size the glow is
    // drawn twice as large as its sun.
    r3d_draw_bitmap(&v, 0, 0.1f * sbi.scale_x * s, SKY_TMAP_PLAIN, 0.0f);
    // The flare needs the sun's screen position, so it is drawn only when the vertex passes the
    // code test and projects without overflow. Otherwise the glow above is all that is drawn.
    if (sb->has_flare && (v.codes & 0x9F) == 0 && !(r3d_project_vertex(&v) & PF_OVERFLOW)) {
        draw_lens_flare(&v, sb);
    }
}

void starfield_draw_bitmaps(int show)
{
    if (!show || full_nebula_mission() || !Detail.planets_and_suns) {
        return;
    }
    const bool htl = !Cmdline_nohtl;
    if (htl) {
        // This return has to stay ahead of r3d_start_instance_matrix, since the matching
        // r3d_done_instance is reached only at the end of the function.
        if (Bitmap_vertex_buffer < 0) {
            return;
        }
        gr_screen.gf_set_lighting(false, false);
        // Places the grids, which are built around the origin, at the eye. The sphere moves with
        // the viewer, so its bitmaps never come nearer.
        r3d_start_instance_matrix(&r3d_eye_position, &vmd_identity_matrix, 1);
    }
    gr_screen.gf_set_cull(false);
    const int saved_zbuffer = gr_screen.gf_zbuffer_set(0);
    if (htl) {
        gr_screen.gf_set_vertex_buffer(Bitmap_vertex_buffer);
    }

    for (const starfield_bitmap_instance &sbi : Placed_bitmaps) {
        if (sbi.star_bitmap_index < 0 || sbi.star_bitmap_index >= (int)Starfield_bitmap_table.size()) {
            continue;
        }
        const starfield_bitmap &sb = Starfield_bitmap_table[sbi.star_bitmap_index];
        // A table entry whose image is not loaded is skipped, and so is a bitmap placed without a
        // grid when drawing from the vertex buffer.
        if (sb.bitmap < 0 || (htl && sbi.verts.empty())) {
            continue;
        }
        const int frame = animated_frame(sb.bitmap, sb.frame_count, sb.fps);
        int tmap_flags;
        if (sb.transparent) {
            set_bitmap(frame, GR_ALPHABLEND_NONE, 1.0f);
            tmap_flags = SKY_TMAP_XPARENT;
        } else {
            set_bitmap(frame, GR_ALPHABLEND_FILTER, 0.9999f);
            tmap_flags = SKY_TMAP_OPAQUE;
        }
        // The buffer path draws the triangles prepared by starfield_build_bitmap_buffers; the
        // other one works from angles, scale and divisions on each frame and needs no buffer.
        if (htl) {
            gr_screen.gf_render_vertex_buffer(0, sbi.n_prim, sbi.verts.data(), TMAP_FLAG_TEXTURED);
        } else {
            r3d_draw_perspective_bitmap(&sbi.ang, sbi.scale_x, sbi.scale_y, sbi.div_x, sbi.div_y, tmap_flags);
        }
    }

    gr_screen.gf_set_cull(true);
    gr_screen.gf_zbuffer_set(saved_zbuffer);
    if (htl) {
        r3d_done_instance(1);
    }
}

void starfield_build_bitmap_buffers()
{
    // Without hardware transform starfield_draw_bitmaps never reads the buffer, so neither index
    // lists nor mesh are made.
    if (Cmdline_nohtl) {
        return;
    }
    int vertex_room = 0;
    for (size_t n = 0; n < Placed_bitmaps.size(); n++) {
        starfield_bitmap_instance &sbi = Placed_bitmaps[n];
        if (sbi.star_bitmap_index < 0) {
            continue;
        }
        // Two triangles of three indices for each cell: a 2 by 1 grid gets 12 entries.
        starfield_resize_placed_indices((int)n, sbi.div_x * sbi.div_y * 6);
        // More room than the grid uses, as neighbouring cells share vertices: 1 by 1 writes 4
        // vertices into room for 12, and 5 by 5 writes 36 into room for 300.
        vertex_room += sbi.div_x * sbi.div_y * 12;
    }
    mesh_list_allocate(&Bitmap_mesh, vertex_room);
    // The mesh is kept between builds and n_verts serves as the write position, so it has to start
    // from 0 each time.
    Bitmap_mesh.n_verts = 0;

    const float aspect = gr_screen.max_h > 0 ? (float)gr_screen.max_w / (float)gr_screen.max_h : 1.0f;
    for (starfield_bitmap_instance &sbi : Placed_bitmaps) {
        if (sbi.star_bitmap_index < 0 || sbi.verts.empty()) {
            continue;
        }
        const int dx = std::min(sbi.div_x, MAX_BITMAP_DIVISIONS);
        const int dy = std::min(sbi.div_y, MAX_BITMAP_DIVISIONS);
        const float sx = (0.55f + aspect) * sbi.scale_x * 10.0f;
        // Centres the grid on 0.5 in phi and on 0 in theta. With scale 1 and aspect 4:3, sx is
        // 18.83, so phi runs from about 0.526 down to 0.474 and theta from about 0.0139 to
        // -0.0139; the negative steps below walk from one edge to the other.
        const float s_phi = sx / 360.0f * 0.5f + 0.5f;
        const float s_theta = sbi.scale_y * 10.0f / 360.0f * 0.5f;
        const float d_phi = -sx / 360.0f / (float)dx;
        const float d_theta = -sbi.scale_y * 10.0f / 360.0f / (float)dy;
        // Bank is kept apart from pitch and heading so that it can be applied first, turning the
        // bitmap about its own middle before it is moved to its place in the sky.
        const angles bank_angles = {0.0f, sbi.ang.b, 0.0f};
        const angles main_angles = {sbi.ang.p, 0.0f, sbi.ang.h};
        matrix bank_matrix, main_matrix;
        matrix_from_angles(&bank_matrix, &bank_angles);
        matrix_from_angles(&main_matrix, &main_angles);

        // All grids share one vertex buffer, so the indices of each must be offset by the vertices
        // written before it.
        const int base = Bitmap_mesh.n_verts;
        size_t next_index = 0;
        for (int k = 0; k <= dx; k++) {
            for (int i = 0; i <= dy; i++) {
                vec3d p, banked, turned;
                r3d_sphere_point(&p, BITMAP_SPHERE_RADIUS, s_phi + (float)k * d_phi, s_theta + (float)i * d_theta);
                vec3d_rotate(&banked, &p, &bank_matrix);
                vec3d_rotate(&turned, &banked, &main_matrix);

                vertex *v = &Bitmap_mesh.vert[Bitmap_mesh.n_verts];
                *v = vertex();
                r3d_transfer_vertex(v, &turned);
                v->u = (float)k / (float)dx;
                v->v = (float)i / (float)dy;
                Bitmap_mesh.norm[Bitmap_mesh.n_verts] = vmd_zero_vector;
                Bitmap_mesh.n_verts++;

                // The last column and last row only close the cells before them and start none of
                // their own. The size check keeps the writes inside the index list.
                if (k < dx && i < dy && next_index + 6 <= sbi.verts.size()) {
                    // Vertices are stored column by column, dy + 1 to a column, so b is the
                    // neighbour of a in the next column. For a 2 by 1 grid at base 0 the first
                    // cell gives 0, 2, 3 and 0, 3, 1, the second 2, 4, 5 and 2, 5, 3.
                    const int a = base + k * (dy + 1) + i;
                    const int b = base + (k + 1) * (dy + 1) + i;
                    const int quad[6] = {a, b, b + 1, a, b + 1, a + 1};
                    for (int q : quad) {
                        sbi.verts[next_index++] = (ushort)q;
                    }
                }
            }
        }
    }

    // The hook may be null when the renderer cannot make vertex buffers. The old buffer is
    // destroyed only once there is a new mesh to replace it.
    if (Bitmap_mesh.n_verts > 0 && gr_screen.gf_make_vertex_buffer) {
        if (Bitmap_vertex_buffer >= 0) {
            gr_screen.gf_destroy_vertex_buffer(Bitmap_vertex_buffer);
        }
        Bitmap_vertex_buffer = gr_screen.gf_make_vertex_buffer(&Bitmap_mesh, BITMAP_VERTEX_FORMAT);
    }
}

// ---------------------------------------------------------------- consoles

namespace {

void stars_usage()
{
    console_printf("Usage: stars keyword\nWhere keyword can be in the following forms:\n");
    console_printf("stars default   Resets stars to all default values\n");
    console_printf("stars num X     Sets number of stars to X.  Between 0 and %d.\n", MAX_STARS);
    console_printf("stars tail X    Where X is the percent of 'tail' between 0 and 1.0\n");
    console_printf("stars dim X     Where X is the amount stars dim between 0 and 255.0\n");
    console_printf("stars cap X     Where X is the cap of dimming between 0 and 255.\n");
    console_printf("stars len X     Where X is the cap of length.\n");
    console_printf("stars m0        Macro0. Old 'pixel type' crappy stars. flags=none\n");
    console_printf("stars m1        Macro1. (default) tail=.75, dim=20.0, cap=75.0, flags=dim,tail\n");
    console_printf("stars m2        Macro2. tail=.75, dim=20.0, cap=75.0, flags=dim,tail,aa\n");
    console_printf("stars flag X    Toggles flag X, where X is tail or dim or aa (aa=antialias)\n");
    console_printf("\nHINT: set cap to 0 to get dim rate and tail down, then use\n");
    console_printf("cap to keep the lines from going away when moving too fast.\n");
    console_printf("\nUse '? stars' to see current values.\n");
}

void stars_set(float tail, float dim, float cap, int flags)
{
    // Replaces all settings at once, the length limit included, so a macro also undoes an earlier
    // "stars len".
    Star_settings.tail = tail;
    Star_settings.dim = dim;
    Star_settings.cap = cap;
    Star_settings.flags = flags;
    Star_settings.max_length = 0.04f;
}

// Reads a number argument; false when none was given.
// Reads a number argument (a leading "-" makes it negative); false when none
// was given.
bool number_arg(float *value)
{
    float sign = 1.0f;
    console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT | CONSOLE_ARG_MINUS | CONSOLE_ARG_NONE);
    // The console delivers the sign as a token of its own, so "-0.5" takes two reads: the minus
    // first, then 0.5, which gives -0.5. When no number follows, the caller's value is left
    // untouched.
    if (console_arg_type & CONSOLE_ARG_MINUS) {
        sign = -1.0f;
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT | CONSOLE_ARG_NONE);
    }
    if (console_arg_type & CONSOLE_ARG_NONE) {
        return false;
    }
    *value = sign * ((console_arg_type & CONSOLE_ARG_INT) ? (float)console_arg_int : console_arg_float);
    return true;
}

bool stars_process()
{
    console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_NONE);
    if (console_arg_type & CONSOLE_ARG_NONE) {
        return false;
    }
    char keyword[CONSOLE_TOKEN_MAX + 1];
    // The keyword is copied because later console_get_arg calls read further arguments while the
    // comparisons below still need it.
    SAFE_STRCPY(keyword, console_arg_text_as_typed);
    float x = 0.0f;

    if (!strcmp(keyword, "tail")) {
        if (!number_arg(&x) || x < 0.0f || x > 1.0f) {
            return false;
        }
        Star_settings.tail = x;
    } else if (!strcmp(keyword, "len")) {
        if (!number_arg(&x)) {
            return false;
        }
        Star_settings.max_length = x;
    } else if (!strcmp(keyword, "dim")) {
        if (!number_arg(&x) || x < 0.0f) {
            return false;
        }
        Star_settings.dim = x;
    } else if (!strcmp(keyword, "cap")) {
        if (!number_arg(&x) || x < 0.0f || x > 255.0f) {
            return false;
        }
        Star_settings.cap = x;
    } else if (!strcmp(keyword, "flag")) {
        console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_NONE);
        if (console_arg_type & CONSOLE_ARG_NONE) {
            return false;
        }
        if (!strcmp(console_arg_text_as_typed, "tail")) {
            // Flags are toggled, not set: giving the same command twice restores the former state.
            Star_settings.flags ^= STAR_FLAG_TAIL;
        } else if (!strcmp(console_arg_text_as_typed, "dim")) {
            Star_settings.flags ^= STAR_FLAG_DIM;
        } else if (!strcmp(console_arg_text_as_typed, "aa")) {
            Star_settings.flags ^= STAR_FLAG_ANTIALIAS;
        } else {
            return false;
        }
    } else if (!strcmp(keyword, "m0")) {
        stars_set(0.0f, 0.0f, 0.0f, 0);
    } else if (!strcmp(keyword, "m1") || !strcmp(keyword, "default")) {
        stars_set(0.75f, 7800.0f, 75.0f, STAR_FLAG_TAIL | STAR_FLAG_DIM);
    } else if (!strcmp(keyword, "m2")) {
        stars_set(0.75f, 20.0f, 75.0f, STAR_FLAG_TAIL | STAR_FLAG_DIM | STAR_FLAG_ANTIALIAS);
    } else if (!strcmp(keyword, "num")) {
        console_get_arg(CONSOLE_ARG_INT | CONSOLE_ARG_MINUS | CONSOLE_ARG_NONE);
        // As unsigned, a negative number becomes very large, so one comparison rejects both ends
        // of the range. A leading minus arrives as its own token without the integer bit and is
        // refused too, leaving Num_stars as it was.
        if (!(console_arg_type & CONSOLE_ARG_INT) || (unsigned)console_arg_int > (unsigned)MAX_STARS) {
            return false;
        }
        Num_stars = console_arg_int;
    } else {
        return false;
    }
    return true;
}

const char *on_off(int flag)
{
    return (Star_settings.flags & flag) ? "On" : "Off";
}

void subspace_usage()
{
    console_printf("Usage: subspace keyword\nWhere keyword can be in the following forms:\n");
    console_printf("subspace u X    Where X is how fast u moves.\n");
    console_printf("subspace v X    Where X is how fast v moves.\n");
    console_printf("\nUse '? subspace' to see current values.\n");
}

bool subspace_process()
{
    console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_NONE);
    if (console_arg_type & CONSOLE_ARG_NONE) {
        return false;
    }
    // The speed to change is settled before number_arg reads the next argument, and it is written
    // only once the number is accepted, so a bad value leaves the old speed in force.
    float *target = nullptr;
    if (!strcmp(console_arg_text_as_typed, "u")) {
        target = &Subspace_u_speed;
    } else if (!strcmp(console_arg_text_as_typed, "v")) {
        target = &Subspace_v_speed;
    } else {
        return false;
    }
    float x = 0.0f;
    if (!number_arg(&x) || x < 0.0f) {
        return false;
    }
    *target = x;
    return true;
}

}  // namespace

CONSOLE_COMMAND(stars, "Set parameters for starfield")
{
    // A false result means that the keyword or its value was not accepted, and the usage text is
    // the only error message given.
    if (console_process && !stars_process()) {
        stars_usage();
    }
    if (console_help) {
        stars_usage();
    }
    if (console_status) {
        console_printf("Num_stars: %d\n", Num_stars);
        console_printf("Tail: %.2f\n", Star_settings.tail);
        console_printf("Dim: %.2f\n", Star_settings.dim);
        console_printf("Cap: %.2f\n", Star_settings.cap);
        console_printf("Max length: %.2f\n", Star_settings.max_length);
        console_printf("Flags:\n");
        console_printf("  Tail: %s\n", on_off(STAR_FLAG_TAIL));
        console_printf("  Dim: %s\n", on_off(STAR_FLAG_DIM));
        console_printf("  Antialias: %s\n", on_off(STAR_FLAG_ANTIALIAS));
        console_printf("\nTHESE AREN'T SAVED TO DISK, SO IF YOU TWEAK\n");
        console_printf("THESE AND LIKE THEM, WRITE THEM DOWN!!\n");
    }
}

CONSOLE_COMMAND(subspace_set, "Set parameters for subspace effect")
{
    if (console_process && !subspace_process()) {
        subspace_usage();
    }
    if (console_help) {
        subspace_usage();
    }
    if (console_status) {
        console_printf("u: %.2f\n", Subspace_u_speed);
        console_printf("v: %.2f\n", Subspace_v_speed);
    }
}

// The briefing's tactical map and stage text: the icon image table, the grid
// that follows the camera, the camera and icon moves between stages, fading
// icons, and the coloured stage text with its wipe.

#include "mission/missionbriefcommon.h"
#include "mission/missionbriefcommon_internal.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "iff_defs/iff_defs.h"
#include "localization/localize.h"
#include "math/turntoward.h"
#include "missionui/missionbrief.h"
#include "missionui/missionscreencommon.h"
#include "parse/parselo.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "species_defs/species_defs.h"

#include <cmath>
#include <cstring>

#define ICON_TABLE_NAME "icons.tbl"

// Interface sounds: the text wipe and an icon's highlight.
#define BRIEF_SND_TEXT_WIPE 20
#define BRIEF_SND_ICON_HIGHLIGHT 41

// The wipe reveals the longest line in this many seconds and reports its end
// after the second figure.
#define BRIEF_TEXT_WIPE_TIME 1.5f
// brief_map_render waits for the same figure before it counts a stage as shown, so raising it also
// delays the highlights and the stage clock.
#define BRIEF_TEXT_WIPE_DONE 2.0f
// Characters of the wipe's white front.
#define BRIEF_TEXT_WIPE_FRONT 2

// Positions within this distance count as equal.
#define BRIEF_SAME_POS 0.005f

brief_map_rect Brief_map_rect;
// The grid brief_map_render draws. Its plane stays the one brief_init_map gave it; only centre and
// square size follow the camera.
static brief_grid Brief_grid;

// Start_cam_pos stays fixed during a move: each step computes the position afresh from start,
// direction and distance, so rounding errors do not add up from frame to frame.
vec3d Current_cam_pos, Start_cam_pos;
matrix Current_cam_orient;
// Where the map view's camera is moving to.
static vec3d Target_cam_pos;
static matrix Target_cam_orient;
float Cam_move_total = 0.0f;
// Camera of the map view and its move toward the target.
static float Cam_move_elapsed = 0.0f;
// Unit vector from start to target, or the zero vector when the two coincide.
static vec3d Cam_dir;
static float Cam_dist = 0.0f;
float Cam_peak_speed = 0.0f;
float Cam_accel = 0.0f;
// Distance of the previous step. A smaller one in the next step tells that the move has run past
// its end.
static float Cam_last_dist = 0.0f;
static vec3d Cam_rot_vel, Cam_rot_max_vel, Cam_rot_accel;
// Set when the position has arrived. Cam_move_done needs this and the full move time, since a
// camera that only turns is at its target position from the start.
int Cam_reached_target = 0;
int Cam_move_done = 0;
// Armed by each brief_camera_move_to and cleared by brief_map_render when it starts the
// highlights, so they start once per stage change.
static int Start_highlight_anims = 0;

// Linked through the records of the pool below, so the list and the pool must be cleared together
// (brief_move_pool_clear).
brief_icon_move *Brief_move_icons = nullptr;
brief_icon_move Brief_move_icon_pool[MAX_MOVE_ICONS];
brief_fade_icon Brief_fade_icons[MAX_FADING_ICONS];
int Num_brief_fade_icons = 0;

char Brief_text_raw_lines[MAX_BRIEF_LINES][MAX_BRIEF_LINE_LEN];
brief_colored_char Brief_text_colored[MAX_TEXT_STREAMS][MAX_BRIEF_LINES][MAX_BRIEF_LINE_LEN];
int Brief_text_line_chars[MAX_TEXT_STREAMS][MAX_BRIEF_LINES];
// Longest line, in characters, of the text wrapped last. There is one value for both streams, as
// there is one wipe clock.
int Brief_text_max_line_chars = 1;
// The wrapped stage text of each stream: plain lines, coloured lines
// (character and colour code), characters per coloured line.
static int Brief_text_wipe_active = 0;
int Brief_top_line = 0;
// The value -1 is also what makes brief_render_icon play the sound, so resetting it allows one
// more playing.
int Brief_highlight_sound = -1;

// ---------------------------------------------------------------------------
// Icon image table

void brief_icons_parse()
{
    const int num_species = (int)Species.size();
    const int max_icons = num_species * BRIEF_ICON_TYPES;
    int num_icons = 0;
    // Entries as read; filed by type and species once their count is known.
    struct icon_names {
        char bitmap[32], fade[32], highlight[32];
    };
    icon_names *names = max_icons > 0 ? (icon_names *)mem_alloc(sizeof(icon_names) * (size_t)max_icons) : nullptr;

    lcl_externalization_open();
    try {
        read_file_text(ICON_TABLE_NAME, CF_TYPE_TABLES);
        reset_parse();
        required_string("#Start");
        while (required_string_either("#End", "$Name:")) {
            if (num_icons >= max_icons) {
                // The bound is checked before the entry is touched, as the array has room for
                // exactly 35 entries per species. The array is released first because the check
                // below cannot hold here and ends the program.
                mem_free(names);
                Verify(num_icons < max_icons);
            }
            // Each entry is three "$Name:" strings in fixed order: icon bitmap, fade animation,
            // highlight animation.
            icon_names &n = names[num_icons];
            required_string("$Name:");
            stuff_string(n.bitmap, STUFF_NAME, sizeof(n.bitmap));
            required_string("$Name:");
            stuff_string(n.fade, STUFF_NAME, sizeof(n.fade));
            required_string("$Name:");
            stuff_string(n.highlight, STUFF_NAME, sizeof(n.highlight));
            num_icons++;
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        mem_free(names);
        Error("Unable to parse icons.tbl!  Code = %i.\n", abort.code);
    }
    lcl_externalization_close();

    // The table lists all species of type 0, then all species of type 1 and so on. With 2 species,
    // 70 entries give 2 per type; 69 give 1 by integer division, and the species with index 1 is
    // reported as missing.
    const int per_type = num_icons / BRIEF_ICON_TYPES;
    if (per_type < num_species) {
        char missing[1024] = "The following species are missing icon info in icons.tbl:\n";
        for (int s = per_type; s < num_species; s++) {
            engine_strlcpy(missing + strlen(missing), Species[s].species_name, sizeof(missing) - strlen(missing));
            engine_strlcpy(missing + strlen(missing), "\n", sizeof(missing) - strlen(missing));
        }
        mem_free(names);
        // The text is passed as an argument, not as the format, because species names come from
        // data and may hold a percent sign.
        Error("%s", missing);
    }

    for (int type = 0; type < BRIEF_ICON_TYPES; type++) {
        for (int s = 0; s < num_species; s++) {
            // Example with 3 species: type 2 of species 1 is entry 2 * 3 + 1 = 7.
            const icon_names &n = names[type * per_type + s];
            species_info &sp = Species[s];
            generic_anim &bitmap = sp.icon_bitmaps[type];
            SAFE_STRCPY(bitmap.filename, n.bitmap);
            // Only names are stored here. A negative first_frame means "not loaded" and makes
            // brief_init_map load the image when a briefing uses it.
            bitmap.first_frame = -1;
            bitmap.num_frames = 0;
            bitmap.total_time = 0;
            hud_anim_prepare(&sp.icon_fade_anims[type], 0, 0, n.fade);
            hud_anim_prepare(&sp.icon_highlight_anims[type], 0, 0, n.highlight);
        }
    }
    mem_free(names);
}

// The species of an icon's ship class, -1 unknown.
static int brief_icon_species(const brief_icon *icon)
{
    // The range check lets callers use any result other than -1 as an index into Species.
    const int s = ship_class_get_species(icon->ship_class);
    return (s >= 0 && s < (int)Species.size()) ? s : -1;
}

// Types come from the mission data, so this must be asked before a type indexes one of the
// species' icon arrays.
static bool brief_icon_type_valid(int type)
{
    return type >= 0 && type < BRIEF_ICON_TYPES;
}

// The table writes "none", in any case, for an image that does not exist. Such names are not
// loaded and give no warning.
static bool brief_image_named(const char *name)
{
    return name[0] != '\0' && strcasecmp(name, "none") != 0;
}

// The species' icon bitmap of the icon's type, null when there is none.
static generic_anim *brief_icon_bitmap(const brief_icon *icon)
{
    const int s = brief_icon_species(icon);
    if (s < 0 || !brief_icon_type_valid(icon->type)) {
        return nullptr;
    }
    return &Species[s].icon_bitmaps[icon->type];
}

// ---------------------------------------------------------------------------
// Map frame and grid

void brief_init_map_coords()
{
    // Left, top, width and height for the base and the 1024 resolution. The base frame gives right
    // = 19 + 555 = 574 and bottom = 147 + 232 = 379.
    static const int frame[2][4] = {{19, 147, 555, 232}, {30, 235, 888, 371}};
    const int *f = frame[gr_screen.res == GR_1024 ? 1 : 0];
    Brief_map_rect.left = f[0];
    Brief_map_rect.top = f[1];
    Brief_map_rect.right = f[0] + f[2];
    Brief_map_rect.bottom = f[1] + f[3];
}

void brief_create_grid(brief_grid *grid, const vec3d *forward, const vec3d *right, const vec3d *center, int nrows,
                       int ncols, float square_size)
{
    // n squares need n + 1 lines and the arrays hold 201, hence the upper limit of 200. The lower
    // limit keeps at least one square.
    nrows = nrows < 1 ? 1 : (nrows > MAX_GRID_LINES - 1 ? MAX_GRID_LINES - 1 : nrows);
    ncols = ncols < 1 ? 1 : (ncols > MAX_GRID_LINES - 1 ? MAX_GRID_LINES - 1 : ncols);
    grid->nrows = nrows;
    grid->ncols = ncols;
    grid->center = *center;
    grid->square_size = square_size;

    vec3d_copy_normalize(&grid->gmatrix.fvec, forward);
    vec3d_copy_normalize(&grid->gmatrix.rvec, right);
    // Up is not normalized again, so forward and right must be perpendicular for it to be a unit
    // vector. brief_modify_grid relies on that when it measures heights with it.
    vec3d_cross(&grid->gmatrix.uvec, &grid->gmatrix.fvec, &grid->gmatrix.rvec);
    grid->plane_normal = grid->gmatrix.uvec;
    // With this value, dot(plane_normal, p) + plane_d is the signed height of a point p above the
    // grid.
    grid->plane_d = -vec3d_dot(center, &grid->plane_normal);

    vec3d f, r;
    vec3d_copy_scale(&f, &grid->gmatrix.fvec, square_size);
    vec3d_copy_scale(&r, &grid->gmatrix.rvec, square_size);

    // Half the grid back from the centre along both axes. For 100 x 100 squares of size 5 around
    // (0, -10, 0) the corner is (-250, -10, -250), and 101 lines of length 500 run each way.
    vec3d corner = *center;
    vec3d_sub_scaled(&corner, &f, (float)nrows / 2.0f);
    vec3d_sub_scaled(&corner, &r, (float)ncols / 2.0f);

    grid->num_fwd_lines = ncols + 1;
    for (int j = 0; j <= ncols; j++) {
        vec3d_scale_add(&grid->fwd_start[j], &corner, &r, (float)j);
        vec3d_scale_add(&grid->fwd_end[j], &grid->fwd_start[j], &f, (float)nrows);
    }
    grid->num_right_lines = nrows + 1;
    for (int i = 0; i <= nrows; i++) {
        vec3d_scale_add(&grid->right_start[i], &corner, &f, (float)i);
        vec3d_scale_add(&grid->right_end[i], &grid->right_start[i], &r, (float)ncols);
    }

    // Outer squares are ten times as large and half as many, so this grid is five times as wide:
    // 100 squares of size 5 give 51 lines each way, 50 apart, from -1250 to 1250. For odd counts
    // the half is rounded down.
    vec3d outer = *center;
    vec3d_sub_scaled(&outer, &f, 2.5f * (float)nrows);
    vec3d_sub_scaled(&outer, &r, 2.5f * (float)ncols);
    const int half_rows = nrows / 2;
    const int half_cols = ncols / 2;
    grid->num_outer_fwd_lines = half_cols + 1;
    for (int j = 0; j <= half_cols; j++) {
        vec3d_scale_add(&grid->outer_fwd_start[j], &outer, &r, 10.0f * (float)j);
        vec3d_scale_add(&grid->outer_fwd_end[j], &grid->outer_fwd_start[j], &f, 10.0f * (float)half_rows);
    }
    grid->num_outer_right_lines = half_rows + 1;
    for (int i = 0; i <= half_rows; i++) {
        vec3d_scale_add(&grid->outer_right_start[i], &outer, &f, 10.0f * (float)i);
        vec3d_scale_add(&grid->outer_right_end[i], &grid->outer_right_start[i], &r, 10.0f * (float)half_cols);
    }
}

// Rounds to the nearest multiple of step, halves away from zero.
static float brief_round_to(float value, float step)
{
    return roundf(value / step) * step;
}

void brief_modify_grid(brief_grid *grid, const vec3d *eye_pos, const matrix *eye_orient, int force)
{
    const vec3d *up = &grid->plane_normal;
    const float height_signed = vec3d_dot(up, eye_pos) + grid->plane_d;
    vec3d p0;
    // The foot point of the eye: the spot on the grid plane straight below or above it.
    vec3d_scale_add(&p0, eye_pos, up, -height_signed);
    float h = fabsf(height_signed);

    // The square size is the power of ten that brings the height below 25 squares. A height of 120
    // gives size 10 (12 squares); 250 gives 100, because exactly 25 is divided once more.
    float size = 1.0f;
    while (h >= 25.0f) {
        size *= 10.0f;
        h /= 10.0f;
    }
    const float reach = 50.0f * size;

    // The centre is aimed at where the line of sight meets the plane. With the eye 20 above the
    // plane and a forward vector falling 0.5 per unit, t is 40. A line of sight parallel to the
    // plane or leading away from it gives a negative t.
    vec3d p1;
    const float denom = vec3d_dot(up, &eye_orient->fvec);
    const float t = denom != 0.0f ? -height_signed / denom : -1.0f;
    if (t >= 0.0f) {
        vec3d_scale_add(&p1, eye_pos, &eye_orient->fvec, t);
    } else {
        // Without a meeting point ahead, the spot 100 units in front of the eye is dropped onto
        // the plane instead.
        vec3d ahead;
        vec3d_scale_add(&ahead, eye_pos, &eye_orient->fvec, 100.0f);
        const float ahead_height = vec3d_dot(up, &ahead) + grid->plane_d;
        vec3d_scale_add(&p1, &ahead, up, -ahead_height);
    }

    // A flat line of sight meets the plane very far away. The centre is held within 50 squares of
    // the foot point, half the width of the map's 100 x 100 grid, so that the grid stays near the
    // eye. from_p0 is above 0 here, so the division is valid.
    const float from_p0 = vec3d_dist(&p1, &p0);
    if (from_p0 > reach) {
        vec3d dir;
        vec3d_sub(&dir, &p1, &p0);
        vec3d_scale(&dir, 1.0f / from_p0);
        vec3d_scale_add(&p1, &p0, &dir, reach);
    }

    // The centre moves in steps of 10 squares, so on a grid along the world axes the lines fall on
    // their old places and do not slide with the camera. At size 10 the step is 100: 149 becomes
    // 100 and 150 becomes 200.
    const float step = 10.0f * size;
    // Only axes lying in the plane are rounded. Rounding one that up has a part in would lift the
    // centre off the plane.
    if (up->x == 0.0f) {
        p1.x = brief_round_to(p1.x, step);
    }
    if (up->y == 0.0f) {
        p1.y = brief_round_to(p1.y, step);
    }
    if (up->z == 0.0f) {
        p1.z = brief_round_to(p1.z, step);
    }

    if (!force && size == grid->square_size && vec3d_equal(&p1, &grid->center)) {
        return;
    }
    // Copies, because brief_create_grid writes gmatrix while it still reads its direction
    // arguments.
    const vec3d forward = grid->gmatrix.fvec;
    const vec3d right = grid->gmatrix.rvec;
    brief_create_grid(grid, &forward, &right, &p1, grid->nrows, grid->ncols, size);
}

// ---------------------------------------------------------------------------
// Map start and end

static void brief_move_pool_clear()
{
    for (brief_icon_move &m : Brief_move_icon_pool) {
        memset(&m, 0, sizeof(m));
    }
    Brief_move_icons = nullptr;
}

// Draws the animation's first frame once so that the renderer has it ready.
static void brief_preload_anim(hud_anim_record *rec)
{
    if (rec->first_frame < 0) {
        return;
    }
    gr_screen.gf_set_bitmap(rec->first_frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(0, 0, true, false);
}

// Loads a species animation unless it is "none" or loaded already.
static void brief_load_anim(hud_anim_record *rec)
{
    if (rec->first_frame >= 0 || !brief_image_named(rec->filename)) {
        return;
    }
    if (hud_anim_load(rec) == 0) {
        brief_preload_anim(rec);
    }
}

void brief_init_map()
{
    Cam_move_elapsed = 0.0f;
    Cam_move_total = 0.0f;

    const vec3d forward = {0.0f, 0.0f, 1.0f};
    const vec3d right = {1.0f, 0.0f, 0.0f};
    const vec3d center = {0.0f, -10.0f, 0.0f};
    // This fixes the plane, y = -10 with up along +y. Size 5 and the centre last only until the
    // fit to stage 0 below; a briefing without stages keeps them.
    brief_create_grid(&Brief_grid, &forward, &right, &center, 100, 100, 5.0f);
    if (Briefing && Briefing->num_stages > 0) {
        brief_modify_grid(&Brief_grid, &Briefing->stages[0].camera_pos, &Briefing->stages[0].camera_orient, 1);
    }

    brief_move_pool_clear();
    Num_brief_fade_icons = 0;

    const int num_stages = Briefing ? Briefing->num_stages : 0;
    for (int i = 0; i < num_stages; i++) {
        brief_stage &bs = Briefing->stages[i];
        for (int j = 0; j < bs.num_icons; j++) {
            brief_icon &bi = bs.icons[j];
            // Icons of an unknown species or type are passed over here and stay without an image,
            // which the drawing code checks for again.
            const int s = brief_icon_species(&bi);
            if (s < 0 || !brief_icon_type_valid(bi.type)) {
                continue;
            }
            species_info &sp = Species[s];
            generic_anim &bitmap = sp.icon_bitmaps[bi.type];
            // Images belong to the species and are shared by all icons of the same type, so the
            // first icon that needs one loads it and later ones find first_frame set.
            if (bitmap.first_frame < 0 && brief_image_named(bitmap.filename)) {
                int fps = 0;
                bitmap.first_frame = bm_load_animation(bitmap.filename, &bitmap.num_frames, &fps, 1, CF_TYPE_ANY);
                if (bitmap.first_frame < 0) {
                    Warning("Unable to load icon %s", bitmap.filename);
                    bitmap.num_frames = 0;
                }
                // A file that reports no frame rate gets a time of 0 instead of a division by
                // zero.
                bitmap.total_time = fps > 0 ? bitmap.num_frames / fps : 0;
            }
            brief_load_anim(&sp.icon_fade_anims[bi.type]);
            if (bi.flags & BRIEF_ICON_HIGHLIGHT) {
                hud_anim_record *hl = &sp.icon_highlight_anims[bi.type];
                brief_load_anim(hl);
                // Each icon plays its own copy, with its own clock and position. The copy must
                // come after the load, or it would lack the frame numbers.
                bi.highlight_anim = *hl;
            }
        }
    }

    // With no stage shown, the first brief_set_new_stage to stage 0 is taken as a change and has
    // no old icons to move or fade.
    Brief_current_stage = -1;
    Brief_highlight_sound = -1;
    Num_brief_fade_icons = 0;
}

void brief_unload_anims()
{
    for (species_info &sp : Species) {
        for (int type = 0; type < BRIEF_ICON_TYPES; type++) {
            generic_anim &bitmap = sp.icon_bitmaps[type];
            if (bitmap.first_frame >= 0) {
                bm_unload(bitmap.first_frame);
                // Back to -1, so that the next brief_init_map loads the image again instead of
                // using a released frame.
                bitmap.first_frame = -1;
                bitmap.num_frames = 0;
            }
            for (hud_anim_record *rec : {&sp.icon_fade_anims[type], &sp.icon_highlight_anims[type]}) {
                if (rec->first_frame >= 0) {
                    bm_unload(rec->first_frame);
                    rec->first_frame = -1;
                    rec->num_frames = 0;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Moves

// Distance travelled after t seconds on the accelerate-then-brake profile
// that covers total_dist in total_time.
static float brief_profile_distance(float t, float total_time, float total_dist, float peak_speed, float accel)
{
    // Distance 100 in 4 s has peak speed 50 and acceleration 25: 12.5 after 1 s, 50 after 2 s,
    // 87.5 after 3 s, 100 after 4 s. Past the total time the curve falls again (87.5 at 5 s),
    // which callers notice by comparing with the previous distance.
    const float half = total_time / 2.0f;
    if (t < half) {
        return 0.5f * accel * t * t;
    }
    const float t2 = t - half;
    return total_dist / 2.0f + peak_speed * t2 - 0.5f * accel * t2 * t2;
}

void brief_camera_move_to(const vec3d *pos, const matrix *orient, int time)
{
    // For a cut the current camera must jump before the start position is taken from it. The
    // distance is then 0, and the next brief_camera_move finishes the move.
    if (time == 0) {
        Current_cam_pos = *pos;
        Current_cam_orient = *orient;
    }
    Target_cam_pos = *pos;
    Target_cam_orient = *orient;
    Start_cam_pos = Current_cam_pos;
    Cam_move_total = (float)time / 1000.0f;
    Cam_move_elapsed = 0.0f;
    // Drops the animations still playing for the stage being left.
    anim_release_all_instances(ON_BRIEFING_SELECT);
    Start_highlight_anims = 1;
    Cam_move_done = 0;
    Cam_reached_target = 0;

    vec3d_sub(&Cam_dir, &Target_cam_pos, &Start_cam_pos);
    Cam_dist = vec3d_mag(&Cam_dir);
    // A turn on the spot has no direction; dividing by its length would spoil the vector.
    if (Cam_dist > 0.0f) {
        vec3d_scale(&Cam_dir, 1.0f / Cam_dist);
    }
    const float t = Cam_move_total;
    // Peak speed is twice the average, reached at half time. Distance and time match only if these
    // two and brief_profile_distance are changed together.
    Cam_peak_speed = t > 0.0f ? 2.0f * Cam_dist / t : 0.0f;
    Cam_accel = t > 0.0f ? 4.0f * Cam_dist / (t * t) : 0.0f;
    Cam_last_dist = 0.0f;
    Cam_rot_vel = vmd_zero_vector;
    matrix_rates_for_timed_turn(&Current_cam_orient, &Target_cam_orient, t, &Cam_rot_accel, &Cam_rot_max_vel);
}

void brief_camera_move(float frametime, int /*stage*/)
{
    // The clock runs on after the camera has stopped, since brief_move_position times the icon
    // moves by it. Hence it comes before the early return.
    Cam_move_elapsed += frametime;
    if (Cam_move_done) {
        return;
    }

    if (Cam_move_elapsed < Cam_move_total) {
        // The turn is stepped into a separate matrix, so the current orientation is not
        // overwritten while it is being read.
        matrix turned;
        matrix_rotate_toward_goal(&Target_cam_orient, &Current_cam_orient, &Cam_rot_vel, frametime, &turned,
                                  &Cam_rot_vel, &Cam_rot_max_vel, &Cam_rot_accel, 0);
        Current_cam_orient = turned;
    }

    // This also covers moves that only turn: the position counts as reached in the first step
    // while the turn above goes on.
    if (vec3d_dist(&Current_cam_pos, &Target_cam_pos) < BRIEF_SAME_POS) {
        Current_cam_pos = Target_cam_pos;
        Cam_reached_target = 1;
    } else {
        float dist = brief_profile_distance(Cam_move_elapsed, Cam_move_total, Cam_dist, Cam_peak_speed, Cam_accel);
        // Past the middle of the profile's last half the distance falls again;
        // the full distance is the end of the move, never beyond it.
        if (dist < Cam_last_dist || dist >= Cam_dist) {
            Cam_reached_target = 1;
        }
        Cam_last_dist = dist;
        if (Cam_reached_target) {
            Current_cam_pos = Target_cam_pos;
        } else {
            vec3d_scale_add(&Current_cam_pos, &Start_cam_pos, &Cam_dir, dist);
        }
    }

    // Both conditions are needed: the position may arrive early, and lines, highlights and the
    // stage clock must wait until the turn has had its full time.
    if (Cam_reached_target && Cam_move_elapsed >= Cam_move_total) {
        Cam_move_done = 1;
    }
}

// The icon's position on its move, when it has one.
static brief_icon_move *brief_find_move(int id)
{
    for (brief_icon_move *m = Brief_move_icons; m; m = m->next) {
        if (m->id == id) {
            return m;
        }
    }
    return nullptr;
}

static void brief_fade_out_add(const hud_anim_record *anim, const vec3d *pos, int team)
{
    // With 30 icons held the count starts again at 0, so the index never leaves the array and the
    // next icon takes entry 0.
    if (Num_brief_fade_icons >= MAX_FADING_ICONS) {
        Num_brief_fade_icons = 0;
    }
    brief_fade_icon &f = Brief_fade_icons[Num_brief_fade_icons++];
    // A copy with its own clock, so icons sharing a species animation each fade from its start.
    f.fade_anim = *anim;
    f.fade_anim.time_elapsed = 0.0f;
    f.pos = *pos;
    f.team = team;
}

// The icon of stage with the same non-zero id, or null.
static brief_icon *brief_same_icon(brief_stage *stage, int id)
{
    // Id 0 never matches, so an icon with it does not glide: it fades out with the old stage and
    // in with the new one.
    if (id == 0) {
        return nullptr;
    }
    for (int i = 0; i < stage->num_icons; i++) {
        if (stage->icons[i].id == id) {
            return &stage->icons[i];
        }
    }
    return nullptr;
}

// Pairs the icons of the two stages by id. The pool must have been cleared before, as
// brief_set_new_stage does: the first mover found becomes the new head of the list, and used
// records are not taken again.
int brief_set_move_list(int new_stage, int current_stage, float time)
{
    if (!Briefing || new_stage < 0 || new_stage >= Briefing->num_stages || current_stage < 0 ||
        current_stage >= Briefing->num_stages) {
        return 0;
    }
    brief_stage *newb = &Briefing->stages[new_stage];
    brief_stage *cb = &Briefing->stages[current_stage];
    int num_movers = 0;
    brief_icon_move *tail = nullptr;

    for (int i = 0; i < cb->num_icons; i++) {
        brief_icon &old_icon = cb->icons[i];
        const int s = brief_icon_species(&old_icon);
        if (s < 0) {
            return 0;
        }
        brief_icon *same = newb->num_icons > 0 ? brief_same_icon(newb, old_icon.id) : nullptr;
        if (!same) {
            if (brief_icon_type_valid(old_icon.type)) {
                brief_fade_out_add(&Species[s].icon_fade_anims[old_icon.type], &old_icon.pos, old_icon.team);
            }
            continue;
        }
        // An icon that stays in place needs no record and is drawn at its stage position. This
        // also keeps total_dist above 0 for the division below.
        if (!vec3d_dist_exceeds_epsilon(&same->pos, &old_icon.pos)) {
            continue;
        }
        brief_icon_move *m = nullptr;
        for (brief_icon_move &candidate : Brief_move_icon_pool) {
            if (!candidate.used) {
                m = &candidate;
                break;
            }
        }
        if (!m) {
            return 0;
        }
        memset(m, 0, sizeof(*m));
        m->used = 1;
        m->id = old_icon.id;
        m->start = old_icon.pos;
        m->finish = same->pos;
        m->current = m->start;
        vec3d_sub(&m->direction, &m->finish, &m->start);
        m->total_dist = vec3d_mag(&m->direction);
        vec3d_scale(&m->direction, 1.0f / m->total_dist);
        // The same time as the camera move, so that icons and camera arrive together.
        m->total_time = time;
        m->peak_speed = time > 0.0f ? 2.0f * m->total_dist / time : 0.0f;
        m->accel = time > 0.0f ? 4.0f * m->total_dist / (time * time) : 0.0f;
        // Appending at the tail keeps the list in the order of the old stage's icons.
        if (tail) {
            tail->next = m;
        } else {
            Brief_move_icons = m;
        }
        tail = m;
        num_movers++;
    }

    for (int i = 0; i < newb->num_icons; i++) {
        brief_icon &bi = newb->icons[i];
        // The flag lives in the stage's icon and may be left from an earlier visit, so it is
        // cleared before it is decided anew.
        bi.flags &= ~BRIEF_ICON_FADING_IN;
        if (brief_same_icon(cb, bi.id)) {
            continue;
        }
        bi.flags |= BRIEF_ICON_FADING_IN;
        const int s = brief_icon_species(&bi);
        if (s >= 0 && brief_icon_type_valid(bi.type)) {
            // The copy is taken at each stage change, so coming back to a stage fades its new
            // icons in from the start again.
            bi.fadein_anim = Species[s].icon_fade_anims[bi.type];
        } else {
            hud_anim_prepare(&bi.fadein_anim, 0, 0, "");
        }
        bi.fadein_anim.time_elapsed = 0.0f;
    }
    return num_movers;
}

// Compares position and the three axes, twelve numbers in all, each with a tolerance of 0.005.
// Tiny differences between the stages' stored cameras do not count as a move.
static bool brief_same_camera(const vec3d *pos, const matrix *orient, const brief_stage *old_stage)
{
    const vec3d *a[4] = {pos, &orient->rvec, &orient->uvec, &orient->fvec};
    const vec3d *b[4] = {&old_stage->camera_pos, &old_stage->camera_orient.rvec, &old_stage->camera_orient.uvec,
                         &old_stage->camera_orient.fvec};
    for (int i = 0; i < 4; i++) {
        if (fabsf(a[i]->x - b[i]->x) > BRIEF_SAME_POS || fabsf(a[i]->y - b[i]->y) > BRIEF_SAME_POS ||
            fabsf(a[i]->z - b[i]->z) > BRIEF_SAME_POS) {
            return false;
        }
    }
    return true;
}

void brief_set_new_stage(const vec3d *pos, const matrix *orient, int time, int stage)
{
    const int num_stages = Briefing ? Briefing->num_stages : 0;
    const bool real_stage = stage >= 0 && stage < num_stages;
    if (!real_stage) {
        time = 0;
    }
    // Asking for the stage on show must not restart its text, voice marks and highlights.
    // brief_forget_stage is the way to force it.
    if (stage == Brief_current_stage) {
        return;
    }

    brief_move_pool_clear();
    Num_brief_fade_icons = 0;

    const char *text;
    if (!real_stage) {
        text = XSTR("Please review your objectives for this mission.", 395);
    } else {
        // After the no-stage text there is nothing to move from.
        const bool had_stage = Brief_current_stage >= 0 && Brief_current_stage < num_stages;
        if (had_stage) {
            // Brief_current_stage still names the old stage here, which is why it is only assigned
            // at the end of the function.
            const int movers = brief_set_move_list(stage, Brief_current_stage, (float)time / 1000.0f);
            if (movers == 0 && brief_same_camera(pos, orient, &Briefing->stages[Brief_current_stage])) {
                // Nothing on the map would move, so the player need not wait: a time of 0 lets the
                // camera move end at its next step.
                time = 0;
            }
        }
        text = Briefing->stages[stage].text ? Briefing->stages[stage].text : "";
    }

    brief_color_text_init(text, gr_screen.res == GR_1024 ? 600 : 375, 0);
    Brief_top_line = 0;

    if (real_stage) {
        brief_camera_move_to(pos, orient, time);
    }

    // The sound has to be stopped while its handle is known; the handle is forgotten a few lines
    // below.
    if (Brief_highlight_sound >= 0) {
        snd_stop(Brief_highlight_sound);
    }
    // The marks brief_time_to_advance works from start afresh. The wipe time was already reset by
    // brief_color_text_init.
    Brief_voice_ended = 0;
    Brief_stage_shown = 0;
    Brief_voice_started = 0;
    Brief_stage_elapsed = 0;
    Brief_highlight_sound = -1;
    Brief_current_stage = stage;
}

void brief_clear_icon_highlight_anims(int stage)
{
    if (!Briefing || stage < 0 || stage >= Briefing->num_stages) {
        return;
    }
    brief_stage &bs = Briefing->stages[stage];
    for (int i = 0; i < bs.num_icons; i++) {
        bs.icons[i].flags &= ~BRIEF_ICON_HIGHLIGHT_ANIM_ON;
    }
}

// Borrows the species and type checks of brief_icon_bitmap through a temporary icon holding just
// the two values they read. When it returns 0, w and h are left as they were. The image must have
// been loaded by brief_init_map.
int brief_get_icon_size(int *w, int *h, int type, int ship_class)
{
    brief_icon probe;
    memset(&probe, 0, sizeof(probe));
    probe.type = type;
    probe.ship_class = ship_class;
    const generic_anim *bitmap = brief_icon_bitmap(&probe);
    if (!bitmap || bitmap->first_frame < 0) {
        return 0;
    }
    bm_get_info(bitmap->first_frame, w, h);
    return 1;
}

// ---------------------------------------------------------------------------
// Map drawing

static void brief_set_team_color(int team)
{
    gr_set_color_record(iff_get_color_by_team(team, -1, 0));
}

// Projects a world point: 1 with the screen point in base coordinates, 0
// when it is off the view.
static int brief_project(const vec3d *pos, float *x, float *y)
{
    vertex v;
    memset(&v, 0, sizeof(v));
    r3d_rotate_vertex(&v, pos);
    // The perspective division has no meaning for a point behind the eye, so this is asked before
    // projecting. A point merely beside the view still returns 1, and the clip region cuts what is
    // drawn there.
    if (v.codes & CC_BEHIND) {
        return 0;
    }
    r3d_project_vertex(&v);
    if (!(v.flags & PF_PROJECTED) || (v.flags & PF_OVERFLOW)) {
        return 0;
    }
    *x = v.sx;
    *y = v.sy;
    // Projection gives real screen pixels, while the drawing calls here take base coordinates and
    // scale them themselves.
    gr_unsize_screen_posf(x, y);
    return 1;
}

static void brief_render_grid()
{
    gr_set_color(50, 50, 50);
    const brief_grid &g = Brief_grid;
    for (int pass = 0; pass < 2; pass++) {
        const int count = pass == 0 ? g.num_fwd_lines : g.num_right_lines;
        const vec3d *starts = pass == 0 ? g.fwd_start : g.right_start;
        const vec3d *ends = pass == 0 ? g.fwd_end : g.right_end;
        for (int i = 0; i < count; i++) {
            vertex a, b;
            memset(&a, 0, sizeof(a));
            memset(&b, 0, sizeof(b));
            r3d_rotate_vertex(&a, &starts[i]);
            r3d_rotate_vertex(&b, &ends[i]);
            r3d_draw_line(&a, &b);
        }
    }
}

static void brief_render_fade_outs(float frametime)
{
    for (int i = 0; i < Num_brief_fade_icons; i++) {
        brief_fade_icon &fi = Brief_fade_icons[i];
        float sx, sy;
        if (!brief_project(&fi.pos, &sx, &sy)) {
            continue;
        }
        if (fi.fade_anim.first_frame < 0 || fi.fade_anim.num_frames <= 0) {
            continue;
        }
        int w = 0, h = 0;
        bm_get_info(fi.fade_anim.first_frame, &w, &h);
        // The animation is centred on the point: at x 100 with a width of 24 it starts at 88.
        fi.fade_anim.sx = (int)lroundf(sx - (float)w / 2.0f);
        fi.fade_anim.sy = (int)lroundf(sy - (float)h / 2.0f);
        brief_set_team_color(fi.team);
        hud_anim_render(&fi.fade_anim, frametime, 1, 0, 0, 0, true, false);
    }
}

static void brief_render_icon_line(brief_stage *bs, int line_num)
{
    const brief_line &line = bs->lines[line_num];
    if (line.start_icon < 0 || line.start_icon >= bs->num_icons || line.end_icon < 0 ||
        line.end_icon >= bs->num_icons) {
        return;
    }
    const brief_icon &a = bs->icons[line.start_icon];
    const brief_icon &b = bs->icons[line.end_icon];
    float x1, y1, x2, y2;
    // The ends are the stage positions of the icons, not those of icons still gliding.
    // brief_map_render therefore draws lines only after the move is done.
    if (!brief_project(&a.pos, &x1, &y1) || !brief_project(&b.pos, &x2, &y2)) {
        return;
    }
    // A line between two teams takes the colour of its start icon.
    brief_set_team_color(a.team);
    gr_screen.gf_line((int)lroundf(x1), (int)lroundf(y1), (int)lroundf(x2), (int)lroundf(y2), true);
}

// Where a moving icon is now, by the camera's clock.
static void brief_move_position(brief_icon_move *m, vec3d *pos)
{
    if (!m->reached) {
        float dist = brief_profile_distance(Cam_move_elapsed, m->total_time, m->total_dist, m->peak_speed, m->accel);
        // Without a duration, speed and acceleration are 0 and the profile would stay at half the
        // distance for good, so such a move ends at once.
        if (dist < m->last_dist || dist >= m->total_dist || m->total_time <= 0.0f) {
            m->reached = 1;
        }
        m->last_dist = dist;
        if (!m->reached) {
            vec3d_scale_add(&m->current, &m->start, &m->direction, dist);
        }
    }
    // The exact end point is used instead of the last computed one, so the icon comes to rest
    // where the stage and its lines expect it.
    if (m->reached) {
        m->current = m->finish;
    }
    *pos = m->current;
}

static void brief_render_icon(int stage, int icon_num, float frametime)
{
    brief_icon *bi = &Briefing->stages[stage].icons[icon_num];

    vec3d pos = bi->pos;
    if (bi->id != 0) {
        brief_icon_move *m = brief_find_move(bi->id);
        if (m) {
            brief_move_position(m, &pos);
        }
    }

    float sx, sy;
    if (!brief_project(&pos, &sx, &sy)) {
        return;
    }
    generic_anim *bitmap = brief_icon_bitmap(bi);
    if (!bitmap || bitmap->first_frame < 0) {
        return;
    }

    // The icon whose close-up is open shows its second frame, if its bitmap has one.
    const int frame = (brief_closeup_active() == bi && bitmap->num_frames > 1) ? 1 : 0;
    int w = 0, h = 0;
    bm_get_info(bitmap->first_frame + frame, &w, &h);
    const int bx = (int)lroundf(sx - (float)w / 2.0f);
    const int by = (int)lroundf(sy - (float)h / 2.0f);
    const bool mirror = (bi->flags & BRIEF_ICON_MIRROR) != 0;
    // An icon starting outside the screen is not drawn, but its position is still recorded; w and
    // h keep their former values.
    if (bx < 0 || by < 0 || bx > gr_screen.max_w_unscaled || by > gr_screen.max_h_unscaled) {
        bi->x = bx;
        bi->y = by;
        return;
    }

    if ((bi->flags & BRIEF_ICON_HIGHLIGHT) && (bi->flags & BRIEF_ICON_HIGHLIGHT_ANIM_ON) &&
        bi->highlight_anim.first_frame >= 0) {
        // Set from the stored place every frame, so that the shift for a label below is not added
        // up. With a font height of 10 the animation sits 5 + 2 = 7 pixels higher, to take in the
        // label above the icon.
        bi->highlight_anim.sx = bi->hold_x;
        bi->highlight_anim.sy = bi->hold_y;
        if (bi->label[0] != '\0') {
            bi->highlight_anim.sy -= (int)lroundf((float)gr_get_font_height() / 2.0f) + 2;
        }
        brief_set_team_color(bi->team);
        hud_anim_render(&bi->highlight_anim, frametime, 1, 0, 1, 0, true, mirror);
        // One sound serves all highlighted icons of a stage. As long as no handle comes back, the
        // next frame tries again.
        if (Brief_highlight_sound == -1) {
            Brief_highlight_sound = gamesnd_play_interface_sound(BRIEF_SND_ICON_HIGHLIGHT);
        }
    }

    if (bi->flags & BRIEF_ICON_FADING_IN) {
        hud_anim_record *fa = &bi->fadein_anim;
        if (fa->first_frame < 0 || fa->num_frames <= 0) {
            // Without a usable animation the fade is skipped and the icon appears at once.
            bi->flags &= ~BRIEF_ICON_FADING_IN;
        } else {
            fa->sx = bx;
            fa->sy = by;
            brief_set_team_color(bi->team);
            if (!hud_anim_render(fa, frametime, 1, 0, 0, 1, true, mirror)) {
                bi->flags &= ~BRIEF_ICON_FADING_IN;
            }
        }
    }

    // Asked again instead of using an else: the fade may just have ended above, and the icon must
    // then show in this same frame or it would blink.
    if (!(bi->flags & BRIEF_ICON_FADING_IN)) {
        brief_set_team_color(bi->team);
        gr_screen.gf_set_bitmap(bitmap->first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_screen.gf_alpha_bitmap(bx, by, true, mirror);

        // A local copy, because the translation changes the text in place and the stage's own
        // label has to stay as read.
        char label[BRIEF_LABEL_LENGTH];
        if (bi->type == BRIEF_ICON_TYPE_PLAYER_WING || bi->type == BRIEF_ICON_TYPE_PLAYER_SHIP) {
            SAFE_STRCPY(label, Player ? Player->callsign : "");
        } else {
            SAFE_STRCPY(label, bi->label);
            if (Lcl_language_german) {
                lcl_translate_name(label, sizeof(label));
            }
        }
        if (label[0] != '\0') {
            int tw = 0, th = 0;
            gr_get_string_size(&tw, &th, label);
            gr_screen.gf_string((int)lroundf(sx - (float)tw / 2.0f), by - th, label, true);
        }
    }

    // Recorded after drawing; brief_map_render centres the highlight animation on this rectangle.
    bi->x = bx;
    bi->y = by;
    bi->w = w;
    bi->h = h;
}

void brief_map_render(int stage, float frametime)
{
    if (!Briefing || stage < 0 || stage >= Briefing->num_stages) {
        return;
    }
    brief_stage *bs = &Briefing->stages[stage];

    const brief_map_rect &r = Brief_map_rect;
    // Keeps drawing inside the border of the frame: the base frame leaves 554 x 230 pixels
    // starting at (20, 148).
    gr_screen.gf_set_clip(r.left + 1, r.top + 1, r.right - r.left - 1, r.bottom - r.top - 2, true);
    r3d_start_frame(0, __FILE__, __LINE__);
    r3d_set_view_matrix(&Current_cam_pos, &Current_cam_orient, 0.5f);
    // The grid is fitted to this frame's camera before it is drawn. The call costs little while
    // the camera rests, as it then changes nothing.
    brief_modify_grid(&Brief_grid, &Current_cam_pos, &Current_cam_orient, 0);

    // Later drawing covers earlier: grid, fading icons, lines, then the icons on top of their
    // lines.
    brief_render_grid();
    brief_render_fade_outs(frametime);

    if (Cam_move_done) {
        for (int i = 0; i < bs->num_lines; i++) {
            brief_render_icon_line(bs, i);
        }
    }

    for (int i = 0; i < bs->num_icons; i++) {
        brief_render_icon(stage, i, frametime);
    }

    // The wipe time only advances in brief_render_text, so a screen that draws the map without the
    // text never gets the stage marked as shown.
    if (Cam_move_done && Brief_text_wipe_time > BRIEF_TEXT_WIPE_DONE) {
        if (!Brief_stage_shown) {
            Brief_stage_shown = 1;
            // From here the stage clock counts the time the full stage has been on show, not the
            // time of the flight.
            Brief_stage_elapsed = 0;
        }
        if (Start_highlight_anims) {
            // Must follow the drawing of the icons, which records the x, y, w and h used here. The
            // highlights are therefore first seen in the next frame.
            for (int i = 0; i < bs->num_icons; i++) {
                brief_icon &bi = bs->icons[i];
                if (!(bi.flags & BRIEF_ICON_HIGHLIGHT) || bi.highlight_anim.first_frame < 0) {
                    continue;
                }
                int aw = 0, ah = 0;
                bm_get_info(bi.highlight_anim.first_frame, &aw, &ah);
                bi.highlight_anim.time_elapsed = 0.0f;
                // Centre on centre: an icon at x 100, 40 wide, with an animation 60 wide gives 100
                // + 20 - 30 = 90.
                bi.hold_x = (int)lroundf((float)bi.x + (float)bi.w / 2.0f - (float)aw / 2.0f);
                bi.hold_y = (int)lroundf((float)bi.y + (float)bi.h / 2.0f - (float)ah / 2.0f);
                bi.flags |= BRIEF_ICON_HIGHLIGHT_ANIM_ON;
            }
            Start_highlight_anims = 0;
        }
    }

    anim_render_all(ON_BRIEFING_SELECT, frametime);
    gr_screen.gf_reset_clip();
    r3d_end_frame(__FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Stage text

static bool brief_text_white(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

static int brief_tag_color(char letter)
{
    switch (letter) {
    case 'r': return 2;
    case 'g': return 3;
    case 'b': return 5;
    case 'f': return 6;
    case 'h': return 7;
    case 'n': return 8;
    // An unknown letter gives the normal text colour; its tag is still removed from the text.
    default: return 0;
    }
}

// Colours one line into the stream's line; returns its character count.
static int brief_text_colorize(const char *src, brief_colored_char *out)
{
    int count = 0;
    int code = 0;
    for (int i = 0; src[i] != '\0' && count < MAX_BRIEF_LINE_LEN; i++) {
        // A tag is "$", one character and a blank, and all three are dropped. In "$r Two ships"
        // only "Two" gets code 2, as the next blank ends the colour. "$50" stays as text because
        // no blank follows the 5. Testing the second character first keeps the third within the
        // string.
        if (src[i] == '$' && src[i + 1] != '\0' && brief_text_white(src[i + 2])) {
            code = brief_tag_color(src[i + 1]);
            i += 2;
            continue;
        }
        if (brief_text_white(src[i])) {
            code = 0;
            out[count].letter = src[i];
            out[count].color = 0;
        } else {
            out[count].letter = src[i];
            out[count].color = (ubyte)code;
        }
        count++;
    }
    // The line gets no terminator, so the count must be kept with it, as brief_color_text_init
    // does.
    return count;
}

int brief_color_text_init(const char *text, int width, int stream)
{
    if (stream < 0 || stream >= MAX_TEXT_STREAMS) {
        return 0;
    }
    int line_lengths[MAX_BRIEF_LINES];
    const char *line_starts[MAX_BRIEF_LINES];
    // The results point into the text and are not terminated, so each line is copied below. The
    // "$" is passed along as the mark of the colour tags.
    const int num_lines =
        text ? split_text_into_lines(text, width, line_lengths, line_starts, MAX_BRIEF_LINES, '$') : 0;

    int longest = 0;
    for (int i = 0; i < num_lines; i++) {
        const char *start = line_starts[i];
        int len = line_lengths[i];
        while (len > 0 && (*start == ' ' || *start == '\t')) {
            start++;
            len--;
        }
        // Leaves room for the terminator; a longer line loses its end.
        if (len > MAX_BRIEF_LINE_LEN - 1) {
            len = MAX_BRIEF_LINE_LEN - 1;
        }
        memcpy(Brief_text_raw_lines[i], start, (size_t)len);
        Brief_text_raw_lines[i][len] = '\0';
        Brief_text_line_chars[stream][i] = brief_text_colorize(Brief_text_raw_lines[i], Brief_text_colored[stream][i]);
        if (Brief_text_line_chars[stream][i] > longest) {
            longest = Brief_text_line_chars[stream][i];
        }
    }
    Num_brief_text_lines[stream] = num_lines;
    Brief_text_max_line_chars = longest > 0 ? longest : 1;
    // Restarts the wipe for both streams. Exactly 0 is also the sign for brief_render_text to play
    // the wipe sound.
    Brief_text_wipe_time = 0.0f;
    return num_lines;
}

// Draws one coloured line with the wipe: colour runs one after the other.
static void brief_render_text_line(int x, int y, int stream, int line)
{
    const brief_colored_char *src = Brief_text_colored[stream][line];
    const int len = Brief_text_line_chars[stream][line];
    // All lines are revealed at the same column. With a longest line of 60, 30 characters show
    // after 0.75 s: a line of 25 is complete, while one of 50 shows 28 in their own colours and 2
    // in white.
    const int visible =
        (int)(Brief_text_wipe_time / BRIEF_TEXT_WIPE_TIME * (float)Brief_text_max_line_chars);

    int shown = len;
    int plain = len;  // characters drawn in their own colours
    if (len > visible) {
        shown = visible < 0 ? 0 : visible;
        plain = shown - BRIEF_TEXT_WIPE_FRONT;
        if (plain < 0) {
            plain = 0;
        }
    }

    char run[MAX_BRIEF_LINE_LEN + 1];
    int at = 0;
    int px = x;
    while (at < shown) {
        const int code = at < plain ? src[at].color : BRIEF_TEXT_WHITE;
        int n = 0;
        // The test repeats the choice of colour above, so a run ends at a change of tag colour as
        // well as where the white front begins.
        while (at < shown && (at < plain ? src[at].color : BRIEF_TEXT_WHITE) == code) {
            run[n++] = src[at++].letter;
        }
        run[n] = '\0';
        gr_set_color_record(brief_text_color(code));
        gr_screen.gf_string(px, y, run, true);
        // The next run starts where this one ended.
        px += split_text_width(run);
    }
}

int brief_render_text(int first_line, int x, int y, int h, float frametime, int stream, int line_spacing)
{
    if (stream < 0 || stream >= MAX_TEXT_STREAMS) {
        return 0;
    }
    if (Brief_text_wipe_time == 0.0f) {
        gamesnd_play_interface_sound(BRIEF_SND_TEXT_WIPE);
        Brief_text_wipe_active = 1;
    }
    // Added on each call, whatever the stream, so the wipe keeps its speed only with one call per
    // frame. It comes after the test for 0, which would otherwise miss the first frame.
    Brief_text_wipe_time += frametime;

    const int fh = gr_get_font_height();
    int dy = 0;
    for (int line = first_line < 0 ? 0 : first_line; line < Num_brief_text_lines[stream]; line++) {
        // Only lines that fit whole are drawn. A height of 100 with a font height of 9 and spacing
        // 3 shows 8 lines: the eighth ends at 93, a ninth would end at 105.
        if (dy + fh > h) {
            break;
        }
        brief_render_text_line(x, y + dy, stream, line);
        dy += fh + line_spacing;
    }

    // The mark is cleared at once, so the end of a wipe is reported a single time.
    if (Brief_text_wipe_active && Brief_text_wipe_time > BRIEF_TEXT_WIPE_DONE) {
        Brief_text_wipe_active = 0;
        return 1;
    }
    return 0;
}

void brief_render_stage_count(int stage, int count)
{
    // Indexed by multiplayer, then by 1024 resolution, then x and y.
    static const int pos[2][2][2] = {{{138, 117}, {227, 194}}, {{479, 385}, {821, 616}}};
    const int multi = game_is_multiplayer() ? 1 : 0;
    const int res = gr_screen.res == GR_1024 ? 1 : 0;
    gr_set_color_record(&alpha_color_violet_grey);
    char text[64];
    // Stages are counted from 0 inside and from 1 on screen: stage 0 of 5 reads "Stage 1 of 5".
    snprintf(text, sizeof(text), XSTR("Stage %d of %d", 394), stage + 1, count);
    gr_screen.gf_string(pos[multi][res][0], pos[multi][res][1], text, true);
}

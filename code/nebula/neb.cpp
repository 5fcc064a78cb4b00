// The full nebula: its table, the per-mission set-up, the fog queries of the
// object and model renderers, the background capture and the console.
// The poof grid is in nebpoof.cpp.

#include "nebula/neb.h"
#include "nebula/neb_internal.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "graphics/2d.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "pcxutils/pcxutils.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "starfield/starfield.h"

#include <algorithm>
#include <cstring>

// Sets up the full nebula for each mission and answers fog questions for the renderers while it
// runs. Table parsing fills the poof names, level setup picks the render mode and loads the poof
// bitmaps, and level close releases them and clears the mission flag. Every frame the render setup
// either clears the screen to the fog colour or captures the background model into a small buffer,
// which the pixel query then samples. The render mode steers most of these paths, and the console
// commands edit the same shared variables while the game runs.
int Neb2_render_mode = NEB2_RENDER_NONE;
char Neb2_texture_name[NEB2_TEXTURE_NAME_LEN] = "Eraseme3";
// Bit i enables poof bitmap i, so 0x3F turns on indices 0 to 5. The neb2_select command changes
// the bits and neb2_page_in skips bitmaps whose bit is clear.
int Neb2_poof_flags = 0x3F;
bool Nebula_toggle_used = false;
int Neb2_regen = 0;

char Neb2_bitmap_names[NEB2_MAX_BITMAPS][NEB2_NAME_LEN];
int Neb2_bitmap_count = 0;
char Neb2_poof_names[NEB2_MAX_POOFS][NEB2_NAME_LEN];
int Neb2_poof_count = 0;
// Indexed like Neb2_poof_names. A negative handle means not loaded, which is what makes
// neb2_level_setup load it; neb2_level_close puts -1 back after each release.
int Neb2_poof_handles[NEB2_MAX_POOFS] = {-1, -1, -1, -1, -1, -1};

ubyte Neb2_fog_color[3] = {NEB2_DEFAULT_FOG_R, NEB2_DEFAULT_FOG_G, NEB2_DEFAULT_FOG_B};
int Neb2_background_color[3] = {0, 0, 255};
float Neb2_awacs = -1.0f;
int Neb2_skip_enabled = 1;
// The range of the last object given to neb2_object_fog_amount, which overwrites both values.
// neb2_get_fog_amount_at reads them, so its result depends on which object was asked about before.
float Neb2_fog_near = 10.0f;
float Neb2_fog_far = 500.0f;

static int Neb2_sample_size = NEB2_SAMPLE_SIZE;
// Starts at a value no real sample size has, so the first capture is certain to compute the two
// scales below. Until then the scales are zero and each screen position maps to the capture's
// first column and row.
int Neb2_last_sample_size = -1;
float Neb2_sample_scale_x = 0.0f;
float Neb2_sample_scale_y = 0.0f;
// Sized for four bytes per pixel, the deepest case. The pixels are packed at the screen's real
// depth, so with 2 bytes per pixel the one at column 5, row 2 starts at (2 * 32 + 5) * 2 = 138.
ubyte Neb2_capture[NEB2_SAMPLE_SIZE * NEB2_SAMPLE_SIZE * 4];

// One record per detail level, lowest first. In each row the third number is the fourth times
// 1.3333 (112.5028 gives 150), the same ratio that neb2_break_off applies between break_y and
// break_x.
neb2_detail Neb2_detail_levels[NEB2_DETAIL_LEVELS] = {
    {0.575f, 0.13f, 150.0f, 112.5028f, 510.0f, 50.0f, 250.0f, 120.0f, 1.0f, 1.0f, 1.0f},
    {0.575f, 0.125f, 300.0f, 225.0056f, 550.0f, 100.0f, 250.0f, 125.0f, 1.0f, 1.0f, 1.0f},
    {0.575f, 0.1f, 300.0f, 225.0056f, 550.0f, 150.0f, 250.0f, 125.0f, 1.0f, 1.0f, 1.0f},
    {0.475f, 0.05f, 200.0f, 150.0038f, 750.0f, 200.0f, 360.0f, 150.0f, 1.0f, 1.0f, 1.0f},
};
// Points into the table rather than at a copy, so a console command that sets a field changes the
// record of the level in use, and the change is still there when that level is selected again.
neb2_detail *Neb2_cur_detail = &Neb2_detail_levels[2];

// Values the console stores that nothing else reads.
static float Neb2_max_area = 0.0f;
static int Neb2_smooth = 0;
static float Neb2_flash_fade = 0.0f;

// Ship classes by size: the fog hides the small ones soonest.
#define NEB2_MEDIUM_SHIP (SCF_BIG_SHIP & ~SCF_HUGE_SHIP)

namespace {

// The common gate of setup, page-in, close and the per-frame setup. The mission flag or the toggle
// alone is enough, whereas capture_background asks for the mission flag itself.
bool nebula_prepared()
{
    return neb2_mission_full_nebula() || Nebula_toggle_used;
}

// The class record of a ship object with valid ship and class indices, or
// null.
const ship_class_info *ship_class_of(const object *obj)
{
    if (!obj || obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return nullptr;
    }
    const int cls = Ships[obj->instance].ship_class;
    if (cls < 0 || cls >= Num_ship_classes) {
        return nullptr;
    }
    return &Ship_classes[cls];
}

// The "+Nebula:" or "+Poof:" list up to its "#end": the first max names are
// kept.
void parse_name_list(const char *key, char (*names)[NEB2_NAME_LEN], int max, int *count)
{
    while (!optional_string("#end")) {
        required_string(key);
        char name[NEB2_NAME_LEN];
        stuff_string(name, STUFF_NAME, NEB2_NAME_LEN);
        // Names beyond the maximum are still parsed and then dropped, so the parser reaches "#end"
        // and the next list starts at the right place. The count grows only after a name is
        // stored, so it covers complete entries even if parsing aborts later.
        if (*count < max) {
            SAFE_STRCPY(names[*count], name);
            (*count)++;
        }
    }
}

// The fog colour averaged over the palette's non-black entries; false when
// the texture's palette cannot be read.
bool fog_color_from_palette(const char *texture)
{
    ubyte palette[PCX_PALETTE_SIZE];
    // On failure Neb2_fog_color is left untouched, which is why the caller stores the default
    // colour before calling.
    if (pcx_read_header(texture, nullptr, nullptr, nullptr, nullptr, palette) != PCX_ERROR_NONE) {
        return false;
    }
    // 256 entries of at most 255 fit 16-bit sums.
    ushort sum[3] = {0, 0, 0};
    ushort count = 0;
    for (int i = 0; i < 256; i++) {
        const ubyte *entry = &palette[i * 3];
        // Black entries are left out so that unused palette slots do not darken the average. Two
        // entries (100, 0, 0) and (50, 20, 0) among 254 black ones give (75, 10, 0).
        if (entry[0] || entry[1] || entry[2]) {
            for (int c = 0; c < 3; c++) {
                sum[c] = (ushort)(sum[c] + entry[c]);
            }
            count++;
        }
    }
    for (int c = 0; c < 3; c++) {
        // An entirely black palette leaves the count at zero; the test avoids the division and
        // yields black.
        Neb2_fog_color[c] = count ? (ubyte)(sum[c] / count) : 0;
    }
    return true;
}

// The 32 x 32 capture of the model background (mode 2 only).
void capture_background(const vec3d *eye_pos, const matrix *eye_orient)
{
    if (!neb2_mission_full_nebula() || Neb2_render_mode != NEB2_RENDER_POF) {
        return;
    }
    // The clip size is shrunk to the sample size before the frame starts, so the background is
    // drawn as a tiny image in the screen's corner, not at full size.
    gr_screen.clip_width = NEB2_SAMPLE_SIZE;
    gr_screen.clip_height = NEB2_SAMPLE_SIZE;
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(eye_pos, eye_orient, View_zoom);
    gr_screen.gf_set_clip(0, 0, NEB2_SAMPLE_SIZE, NEB2_SAMPLE_SIZE, false);

    // With the mode set to none, neb2_screen_fog_color returns false during this draw, so nothing
    // drawn here can sample the capture that is about to be replaced. The saved mode must come
    // back before returning, or the nebula would stay off.
    const int saved_mode = Neb2_render_mode;
    Neb2_render_mode = NEB2_RENDER_NONE;
    starfield_draw_background_model();
    Neb2_render_mode = saved_mode;

    // The read has to come before the clear below, which wipes the small image off the screen so
    // that the real frame starts empty.
    gr_screen.gf_read_region(1, NEB2_SAMPLE_SIZE, NEB2_SAMPLE_SIZE, Neb2_capture);
    r3d_end_frame(__FILE__, __LINE__);
    gr_screen.gf_clear();

    // Converts screen pixels to capture pixels. On a screen 1024 wide the x scale is 32 / 1024 =
    // 0.03125, so x = 512 falls on column 16.
    if (Neb2_sample_size != Neb2_last_sample_size) {
        Neb2_last_sample_size = Neb2_sample_size;
        Neb2_sample_scale_x = (float)NEB2_SAMPLE_SIZE / (float)gr_screen.max_w;
        Neb2_sample_scale_y = (float)NEB2_SAMPLE_SIZE / (float)gr_screen.max_h;
    }
}

}  // namespace

bool neb2_mission_full_nebula()
{
    return (Mission_info.flags & MISSION_FLAG_FULLNEB) != 0;
}

// ---------------------------------------------------------------- table and detail

void neb2_init()
{
    neb2_parse_table("nebula.tbl");
}

void neb2_parse_table(const char *filename)
{
    // Both counts are zeroed before the file is opened, so a missing table leaves empty lists
    // instead of those of an earlier parse. The table must hold the "+Nebula:" list first and the
    // "+Poof:" list second.
    Neb2_bitmap_count = 0;
    Neb2_poof_count = 0;
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        parse_name_list("+Nebula:", Neb2_bitmap_names, NEB2_MAX_BITMAPS, &Neb2_bitmap_count);
        parse_name_list("+Poof:", Neb2_poof_names, NEB2_MAX_POOFS, &Neb2_poof_count);
    } catch (const parse_abort_exception &abort) {
        // A missing table adds nothing; a broken one keeps what was read.
        if (abort.code != PARSE_ABORT_FILE_UNREADABLE) {
            Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
        }
    }
}

// Levels outside the table are clamped to its first or last record, so Neb2_cur_detail always
// points at a valid one.
void neb2_set_detail_level(int level)
{
    if (level < 0) {
        Neb2_cur_detail = &Neb2_detail_levels[0];
        return;
    }
    if (level >= NEB2_DETAIL_LEVELS) {
        Neb2_cur_detail = &Neb2_detail_levels[NEB2_DETAIL_LEVELS - 1];
        return;
    }
    Neb2_cur_detail = &Neb2_detail_levels[level];
    Neb2_regen = 1;
}

// ---------------------------------------------------------------- level life cycle

void neb2_level_init()
{
    // Has to run before neb2_level_setup; otherwise a toggle left from the previous mission would
    // make the next one count as a nebula mission.
    Nebula_toggle_used = false;
}

void neb2_level_setup()
{
    if (game_is_standalone()) {
        return;
    }
    if (!nebula_prepared()) {
        Neb2_render_mode = NEB2_RENDER_NONE;
        Neb2_awacs = -1.0f;
        return;
    }
    // Without hardware transform and lighting the fog colour comes from a captured background
    // model; with it, a single fog colour taken from the texture's palette is enough.
    if (Cmdline_nohtl) {
        Neb2_render_mode = NEB2_RENDER_POF;
        starfield_set_background_model("spherec.tof", Neb2_texture_name);
    } else {
        Neb2_fog_color[0] = NEB2_DEFAULT_FOG_R;
        Neb2_fog_color[1] = NEB2_DEFAULT_FOG_G;
        Neb2_fog_color[2] = NEB2_DEFAULT_FOG_B;
        if (Neb2_texture_name[0]) {
            fog_color_from_palette(Neb2_texture_name);
        }
        Neb2_render_mode = NEB2_RENDER_HTL;
    }
    for (int i = 0; i < Neb2_poof_count; i++) {
        // Bitmaps that already have a handle are kept, so running setup twice without a close does
        // not load them again.
        if (Neb2_poof_handles[i] < 0) {
            Neb2_poof_handles[i] = bm_load(Neb2_poof_names[i]);
        }
    }
    Neb2_regen = 1;
}

void neb2_page_in()
{
    if (!nebula_prepared()) {
        return;
    }
    for (int i = 0; i < Neb2_poof_count; i++) {
        // Only enabled poofs are paged in. A disabled one stays loaded and is still released by
        // neb2_level_close.
        if (Neb2_poof_handles[i] >= 0 && (Neb2_poof_flags & (1 << i))) {
            bm_page_in_texture(Neb2_poof_handles[i], 1);
        }
    }
}

void neb2_level_close()
{
    if (game_is_standalone() || !nebula_prepared()) {
        return;
    }
    // Walks the whole handle array, not just the first Neb2_poof_count entries, so a handle is
    // released even if the count has shrunk since it was loaded.
    for (int &handle : Neb2_poof_handles) {
        if (handle >= 0) {
            bm_release(handle);
            handle = -1;
        }
    }
    // Cleared last, because the guard at the top depends on it. After this
    // neb2_mission_full_nebula is false until the flag is set again.
    Mission_info.flags &= ~MISSION_FLAG_FULLNEB;
}

void neb2_mark_for_regen()
{
    Neb2_regen = 1;
}

// ---------------------------------------------------------------- per frame

void neb2_render_setup(const vec3d *eye_pos, const matrix *eye_orient)
{
    if (game_is_standalone() || !nebula_prepared()) {
        return;
    }
    if (Neb2_render_mode == NEB2_RENDER_HTL) {
        // The clear colour is shared screen state, so it is saved whole and put back once the
        // screen has been filled with the fog colour; later clears then keep their own colour.
        const color saved = gr_screen.current_clear_color;
        gr_screen.current_clear_color.red = Neb2_fog_color[0];
        gr_screen.current_clear_color.green = Neb2_fog_color[1];
        gr_screen.current_clear_color.blue = Neb2_fog_color[2];
        gr_screen.gf_clear();
        gr_screen.current_clear_color = saved;
        return;
    }
    capture_background(eye_pos, eye_orient);
}

bool neb2_screen_fog_color(int x, int y, int *r, int *g, int *b)
{
    // A false return leaves r, g and b unwritten, so callers must test the result before using
    // them. In these two modes there is no capture to sample.
    if (Neb2_render_mode == NEB2_RENDER_NONE || Neb2_render_mode == NEB2_RENDER_HTL) {
        return false;
    }
    neb2_get_pixel(x, y, r, g, b);
    return true;
}

void neb2_get_pixel(int x, int y, int *r, int *g, int *b)
{
    // The lame mode has one flat colour set by neb2_background and never touches the capture.
    if (Neb2_render_mode == NEB2_RENDER_LAME) {
        *r = Neb2_background_color[0];
        *g = Neb2_background_color[1];
        *b = Neb2_background_color[2];
        return;
    }
    const int last = NEB2_SAMPLE_SIZE - 1;
    // A position on or past the screen's edge takes the capture's edge.
    const int cx = std::max(0, std::min(last, (int)((float)x * Neb2_sample_scale_x)));
    int cy = (int)((float)y * Neb2_sample_scale_y);
    // The row stops one short of the last, at 30, while the column may reach 31. The 3 x 3 block
    // around the row therefore never runs off the bottom.
    if (cy >= last) {
        cy = last - 1;
    }
    cy = std::max(0, cy);

    // Keeps the byte offset inside Neb2_capture, which has room for at most four bytes per pixel.
    const int bpp = std::max(1, std::min(4, gr_screen.bytes_per_pixel));
    bm_select_screen_format();
    int sum[3] = {0, 0, 0};
    int count = 0;
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
            const int px = cx + dx;
            const int py = cy + dy;
            // Neighbours outside the capture are left out of the average instead of being counted
            // as black. At column 0, row 0 four pixels remain; the centre is always inside, so the
            // count below is never zero.
            if (px < 0 || px > last || py < 0 || py > last) {
                continue;
            }
            ubyte pr = 0, pg = 0, pb = 0;
            bm_get_components(&Neb2_capture[(py * NEB2_SAMPLE_SIZE + px) * bpp], &pr, &pg, &pb, nullptr);
            sum[0] += pr;
            sum[1] += pg;
            sum[2] += pb;
            count++;
        }
    }
    *r = sum[0] / count;
    *g = sum[1] / count;
    *b = sum[2] / count;
}

// ---------------------------------------------------------------- fog queries

void neb2_get_fog_color(ubyte *r, ubyte *g, ubyte *b)
{
    if (r) {
        *r = Neb2_fog_color[0];
    }
    if (g) {
        *g = Neb2_fog_color[1];
    }
    if (b) {
        *b = Neb2_fog_color[2];
    }
}

void neb2_object_fog_range(float *fog_near, float *fog_far, const object *obj)
{
    // Without an object the range is 10 to 1000, twice as deep as the 10 to 500 that objects get
    // when no case below applies.
    if (!obj) {
        *fog_near = 10.0f;
        *fog_far = 1000.0f;
        return;
    }
    *fog_near = 10.0f;
    *fog_far = 500.0f;
    if (obj->type == OBJ_SHIP) {
        const ship_class_info *sc = ship_class_of(obj);
        // A ship of type 0, or of a type outside the table, keeps the default range.
        if (sc && sc->ship_type > 0 && sc->ship_type < (int)Ship_types.size()) {
            *fog_near = Ship_types[sc->ship_type].fog_start_dist;
            *fog_far = Ship_types[sc->ship_type].fog_complete_dist;
        }
    } else if (obj->type == OBJ_FIREBALL) {
        // The far distance grows with the square of the radius, so large explosions show through
        // much more fog. A radius of 10 gives near 20 and far 20000 + 2000 = 22000.
        const float r = obj->radius;
        *fog_near = 2.0f * r;
        *fog_far = 200.0f * r * r + 200.0f * r;
    }
}

float neb2_object_fog_amount(const object *obj)
{
    // Stores the range in the shared variables on purpose of the return value as well as for
    // neb2_get_fog_amount_at. Here obj must not be null, although the range function accepts null,
    // because its position is read next.
    neb2_object_fog_range(&Neb2_fog_near, &Neb2_fog_far, obj);
    const float d = vec3d_dist_quick(&r3d_eye_position, &obj->pos);
    const float span = Neb2_fog_far - Neb2_fog_near;
    if (span == 0.0f) {
        return 1.0f;
    }
    // With a range of 10 to 500 the span is 490, so an object 245 away gets 0.5 and anything from
    // 490 on is fully fogged.
    return std::max(0.0f, std::min(1.0f, d / span));
}

float neb2_get_fog_amount_at(const vec3d *point)
{
    const float d = vec3d_dist_quick(&r3d_eye_position, point);
    // Uses twice the far distance, so a point fogs more slowly than the object whose range is
    // stored. With 10 and 500 the span is 990, and a point 495 away gets 0.5.
    const float span = 2.0f * Neb2_fog_far - Neb2_fog_near;
    if (span == 0.0f) {
        return 1.0f;
    }
    return std::max(0.0f, std::min(1.0f, d / span));
}

bool neb2_skip_render(const object *obj, float depth)
{
    if (!Neb2_skip_enabled || Neb2_render_mode == NEB2_RENDER_LAME) {
        return false;
    }
    float fog_near, fog_far;
    neb2_object_fog_range(&fog_near, &fog_far, obj);
    // Decides by object type at which depth the fog hides it completely; obj must not be null.
    // Weapons use a fixed 500, and types without a case are always drawn.
    switch (obj->type) {
    case OBJ_WEAPON:
        return depth >= 500.0f;
    case OBJ_ASTEROID:
        return depth >= 1.5f * fog_far;
    case OBJ_SHIP: {
        const ship_class_info *sc = ship_class_of(obj);
        if (!sc) {
            return false;
        }
        // The limits widen with ship size. For a far distance of 500, small ships vanish at 750,
        // medium ones at 1000 and huge ones at 1500. The medium mask excludes the huge bits, so a
        // huge ship is not caught by the middle test.
        if ((sc->flags & SCF_SMALL_SHIP) && depth >= 1.5f * fog_far) {
            return true;
        }
        if ((sc->flags & NEB2_MEDIUM_SHIP) && depth >= 2.0f * fog_far) {
            return true;
        }
        return (sc->flags & SCF_HUGE_SHIP) && depth >= 3.0f * fog_far;
    }
    default:
        return false;
    }
}

// Gives a larger factor to smaller ships: 1.8 for small and 1.4 for medium. Huge ships, objects
// that are not ships and invalid object numbers get the neutral 1.0.
float neb2_get_lod_scale(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return 1.0f;
    }
    const ship_class_info *sc = ship_class_of(&obj_array[objnum]);
    if (!sc) {
        return 1.0f;
    }
    if (sc->flags & SCF_SMALL_SHIP) {
        return 1.8f;
    }
    if (sc->flags & NEB2_MEDIUM_SHIP) {
        return 1.4f;
    }
    return 1.0f;
}

// ---------------------------------------------------------------- console

CONSOLE_COMMAND(neb_skip, "")
{
    if (console_process) {
        Neb2_skip_enabled = !Neb2_skip_enabled;
        console_printf(Neb2_skip_enabled ? "Using neb object skipping!\n" : "Not using neb object skipping!\n");
    }
}

CONSOLE_COMMAND(max_area, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Neb2_max_area = console_arg_float;
    }
}

CONSOLE_COMMAND(neb2, "list nebula console commands")
{
    if (!console_process) {
        return;
    }
    console_printf("neb2_max_alpha   : max alpha value (0.0 to 1.0) for cloud poofs. 0.0 is completely transparent\n");
    console_printf("neb2_break_alpha : alpha value (0.0 to 1.0) at which faded polygons are not drawn. higher values "
                   "generally equals higher framerate, with more visual cloud popping\n");
    console_printf("neb2_break_off   : how many pixels offscreen (left, right, top, bottom) when a cloud poof becomes "
                   "fully transparent. Lower values cause quicker fading\n");
    console_printf("neb2_smooth      : magic fog smoothing modes (0 - 3)\n");
    console_printf("neb2_select      : <int> <int>  where the first # is the bitmap to be adjusting (0 through 5), and "
                   "the second int is a 0 or 1, to turn off and on\n");
    console_printf("neb2_rot         : set max rotation speed for poofs\n");
    console_printf("neb2_prad        : set cloud poof radius\n");
    console_printf("neb2_cdim        : poof cube dimension\n");
    console_printf("neb2_cinner      : poof cube inner dimension\n");
    console_printf("neb2_couter      : poof cube outer dimension\n");
    console_printf("neb2_jitter      : poof jitter\n");
    console_printf("neb2_mode        : switch between no nebula, polygon background, tof background, lame or HTL "
                   "rendering (0, 1, 2, 3 and 4 respectively)\n\n");
    console_printf("neb2_ff          : flash fade/sec\n");
    console_printf("neb2_background\t: rgb background color\n");
    console_printf("neb2_fog_color   : rgb fog color\n");
}

// A float command that sets one field of the current detail record.
#define NEB2_DETAIL_FLOAT(cmd, field)         \
    CONSOLE_COMMAND(cmd, "")                  \
    {                                         \
        if (console_process) {                \
            console_get_arg(CONSOLE_ARG_FLOAT); \
            Neb2_cur_detail->field = console_arg_float; \
        }                                     \
    }

NEB2_DETAIL_FLOAT(neb2_prad, prad)
NEB2_DETAIL_FLOAT(neb2_cdim, cube_dim)
NEB2_DETAIL_FLOAT(neb2_cinner, cube_inner)
NEB2_DETAIL_FLOAT(neb2_couter, cube_outer)
NEB2_DETAIL_FLOAT(neb2_max_alpha, max_alpha)
NEB2_DETAIL_FLOAT(neb2_break_alpha, break_alpha)

CONSOLE_COMMAND(neb2_jitter, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Neb2_cur_detail->jitter_x = Neb2_cur_detail->jitter_y = Neb2_cur_detail->jitter_z = console_arg_float;
    }
}

CONSOLE_COMMAND(neb2_break_off, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        // The horizontal margin is widened by 4:3, so an argument of 150 gives break_y 150 and
        // break_x about 200.
        Neb2_cur_detail->break_y = (float)console_arg_int;
        Neb2_cur_detail->break_x = (float)console_arg_int * 1.3333f;
    }
}

CONSOLE_COMMAND(neb2_smooth, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        if (console_arg_int >= 0 && console_arg_int <= 3) {
            Neb2_smooth = console_arg_int;
        }
    }
}

CONSOLE_COMMAND(neb2_select, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        // The first argument must be copied before the second is fetched, since both arrive in
        // console_arg_int. "neb2_select 1 0" clears bit 1 and turns 0x3F into 0x3D.
        const int index = console_arg_int;
        console_get_arg(CONSOLE_ARG_INT);
        if (index >= 0 && index < Neb2_poof_count) {
            if (console_arg_int) {
                Neb2_poof_flags |= (1 << index);
            } else {
                Neb2_poof_flags &= ~(1 << index);
            }
        }
    }
}

CONSOLE_COMMAND(neb2_rot, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Neb2_rot_max = console_arg_float;
    }
}

CONSOLE_COMMAND(neb2_ff, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Neb2_flash_fade = console_arg_float;
    }
}

CONSOLE_COMMAND(neb2_mode, "")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_INT);
    switch (console_arg_int) {
    case NEB2_RENDER_NONE:
    case NEB2_RENDER_POLY:
    case NEB2_RENDER_LAME:
        Neb2_render_mode = console_arg_int;
        break;
    case NEB2_RENDER_POF:
        Neb2_render_mode = NEB2_RENDER_POF;
        // The model is set here too because level setup sets it only when hardware transform is
        // off; switching modes by hand could otherwise find no background model to capture.
        starfield_set_background_model("spherec.tof", "Eraseme3");
        break;
    case NEB2_RENDER_HTL:
        // Refused when hardware transform is disabled on the command line; the current mode then
        // stays, as it does for an unknown number.
        if (!Cmdline_nohtl) {
            Neb2_render_mode = NEB2_RENDER_HTL;
        }
        break;
    default:
        break;
    }
}

CONSOLE_COMMAND(neb2_slices, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        // The grid has room for NEB2_MAX_SLICES cells per axis.
        if (console_arg_int < 1 || console_arg_int > NEB2_MAX_SLICES) {
            console_printf("neb2_slices takes 1 to %d\n", NEB2_MAX_SLICES);
            return;
        }
        Neb2_slices = console_arg_int;
        // The poof grid depends on the number of slices, so a new count must be followed by a
        // rebuild.
        Neb2_regen = 1;
    }
}

CONSOLE_COMMAND(neb2_background, "")
{
    if (console_process) {
        for (int &c : Neb2_background_color) {
            console_get_arg(CONSOLE_ARG_INT);
            c = console_arg_int;
        }
    }
}

CONSOLE_COMMAND(neb2_fog_color, "")
{
    if (console_process) {
        for (ubyte &c : Neb2_fog_color) {
            console_get_arg(CONSOLE_ARG_INT);
            // Only the low eight bits are kept, so 256 becomes 0. The colour shows from the next
            // clear in hardware mode and lasts until a level setup in that mode computes it anew.
            c = (ubyte)console_arg_int;
        }
    }
}

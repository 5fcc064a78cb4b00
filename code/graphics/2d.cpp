/*
 * Holds the one screen record, gr_screen, and the drawing helpers that work the same over either
 * renderer. gr_init fills the record, starts the stub or OpenGL renderer, then sets the palette,
 * bitmaps, cursors and colours, in an order the later steps depend on. Drawing calls take
 * coordinates in base or real pixels, scale them with the gr_resize functions and pass them to the
 * r3d functions or to the renderer's slots in gr_screen. Colours and tints are stamped with the
 * screen signature, which changes with each new screen or palette, so that a stale colour record
 * is noticed and rebuilt when it is next selected.
 */
#include "graphics/2d.h"
#include "graphics/2d_internal.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "graphics/gropengl.h"
#include "palman/palman.h"

#include <cmath>
#include <cstddef>

screen_info gr_screen;

int gr_inited = 0;
// Source of the screen signatures. gr_init takes two: one in gr_init_screen and another in
// gr_set_palette, so the first start of the program ends with signature 1 if no palette was set
// before it.
int gr_palette_signature_counter = 0;
int gr_cursor = -1;
int gr_cursor_locked = 0;
int gr_web_cursor = -1;
float gr_view_near = 1.0f;
float gr_view_far = 1.0e10f;
int gr_last_activate = 0;
float gr_gamma = 1.0f;
int gr_gamma_int = 10;
int gr_zbuffering = 0;
int gr_zbuffering_mode = 0;
int gr_global_zbuffering = 0;
int gr_glowmap = -1;
int gr_specmap = -1;
int gr_envmap = -1;

gr_cloak_state gr_cloak = {-1, 255, -1};
gr_screen_fog_fn gr_screen_fog_source = nullptr;
gr_fog_origin_fn gr_fog_origin_source = nullptr;
gr_light_factor_fn gr_light_factor_source = nullptr;
gr_detail_level_fn gr_detail_level_source = nullptr;

void gr_set_screen_fog_source(gr_screen_fog_fn fn)
{
    gr_screen_fog_source = fn;
}

ubyte gr_palette[768];
ubyte gr_palette_copy[768];
char gr_palette_name[128] = "none";

typedef void (*gr_slot_fn)();

// The table must keep its slot order: both renderers and every caller rely
// on the positions.
static_assert(offsetof(gr_operations, gf_movie_end) - offsetof(gr_operations, gf_start_display_list) ==
                  (GR_NUM_SLOTS - 1) * sizeof(gr_slot_fn),
              "the renderer table has its slots without gaps");
// The check above measures only the distance from first to last slot, which two swapped slots
// would not change. These three pin single positions, so that a slot added or removed ahead of
// them stops the build.
static_assert(offsetof(gr_operations, gf_flip) - offsetof(gr_operations, gf_start_display_list) ==
                  3 * sizeof(gr_slot_fn),
              "gf_flip is slot 3");
static_assert(offsetof(gr_operations, gf_bm_lock) - offsetof(gr_operations, gf_start_display_list) ==
                  56 * sizeof(gr_slot_fn),
              "gf_bm_lock is slot 56");
static_assert(offsetof(gr_operations, gf_add_light) - offsetof(gr_operations, gf_start_display_list) ==
                  81 * sizeof(gr_slot_fn),
              "gf_add_light is slot 81");

const char *const gr_slot_names[GR_NUM_SLOTS] = {
    "gf_start_display_list", "gf_end_display_list", "gf_call_display_list", "gf_flip", "",
    "gf_set_palette", "", "", "gf_flash", "gf_flash_alpha",
    "gf_set_clip", "gf_reset_clip", "gf_set_bitmap", "gf_clear", "gf_bitmap_section",
    "gf_alpha_bitmap", "gf_alpha_bitmap_section", "gf_string", "gf_gradient_line", "gf_circle",
    "gf_curve", "gf_line", "gf_vertex_line", "gf_pixel", "gf_stretch_bitmap",
    "", "gf_textured_polygon", "gf_screenshot", "", "",
    "gf_zbuffer_get", "gf_zbuffer_set", "gf_zbuffer_clear", "gf_save_screen", "gf_restore_screen",
    "gf_free_screen", "gf_frame_dump_start", "gf_frame_dump", "gf_frame_dump_stop", "gf_set_gamma",
    "gf_lock", "gf_unlock", "gf_read_region", "gf_set_fog", "",
    "gf_set_cull", "gf_cross_fade", "gf_set_filter", "gf_set_texture", "gf_preload_texture",
    "gf_set_clear_color", "gf_bm_free_data", "gf_bm_created", "gf_bm_read_header", "gf_bm_slot_init",
    "gf_bm_page_in_start", "gf_bm_lock", "gf_bm_make_render_target", "gf_bm_set_render_target",
    "gf_translate_texture_matrix",
    "gf_push_texture_matrix", "gf_pop_texture_matrix", "gf_set_texture_addressing", "gf_make_vertex_buffer",
    "gf_destroy_vertex_buffer",
    "gf_set_vertex_buffer", "gf_render_vertex_buffer", "", "", "gf_set_projection",
    "gf_end_projection", "gf_set_view", "gf_end_view", "gf_push_scale", "gf_pop_scale",
    "gf_start_instance", "gf_start_instance_angles", "gf_end_instance", "gf_make_light", "",
    "", "gf_add_light", "gf_reset_lights", "gf_set_ambient_light", "gf_set_lighting",
    "gf_center_alpha", "gf_start_clip_plane", "gf_end_clip_plane", "gf_model_drawing", "",
    "gf_set_fill_mode", "gf_set_texture_panning", "", "gf_line_3d", "gf_sphere",
    "gf_movie_begin", "gf_movie_scale", "gf_movie_draw", "gf_movie_end",
};

// Reads slot n by its position rather than by name: slot 3 gives gf_flip. This works because the
// assertions above guarantee a table without gaps. The pointer is copied out with memcpy, since
// the slots have different function types. A null screen or an n outside the table counts as not
// filled.
int gr_slot_is_filled(const screen_info *screen, int n)
{
    if (!screen || n < 0 || n >= GR_NUM_SLOTS) {
        return 0;
    }
    const gr_operations *ops = screen;
    const char *base = reinterpret_cast<const char *>(ops) + offsetof(gr_operations, gf_start_display_list);
    gr_slot_fn fn;
    memcpy(&fn, base + (size_t)n * sizeof(gr_slot_fn), sizeof(fn));
    return fn != nullptr;
}

// ---------------------------------------------------------------------------
// Coordinate scaling

static bool gr_scaling_active()
{
    // Either condition is enough: a base resolution differing from the real size, or a render
    // target in use. With both at -1 the four conversion functions below return false and leave
    // the values untouched.
    return gr_screen.rendering_base_res != -1 || gr_screen.rendering_to_texture != -1;
}

// Base size used for scaling; a render target without a base scales from
// 640 x 480.
static void gr_base_size(int *base_w, int *base_h)
{
    if (gr_screen.rendering_base_res == GR_1024) {
        *base_w = 1024;
        *base_h = 768;
    } else {
        *base_w = 640;
        *base_h = 480;
    }
}

// Base pixels to real pixels. With a 1024 x 768 base on a 1920 x 1080 screen, (512, 384) becomes
// 512 * 1920 / 1024 = 960 and 384 * 1080 / 768 = 540. The product is taken in 64 bits so that
// large coordinates cannot overflow before the division. Either pointer may be null.
bool gr_resize_screen_pos(int *x, int *y)
{
    if (!gr_scaling_active()) {
        return false;
    }
    int base_w, base_h;
    gr_base_size(&base_w, &base_h);
    if (x && *x != 0) {
        *x = (int)(((int64_t)*x * gr_screen.max_w) / base_w);
    }
    if (y && *y != 0) {
        *y = (int)(((int64_t)*y * gr_screen.max_h) / base_h);
    }
    return true;
}

// Real pixels back to base pixels. Both directions truncate, so a round trip may lose a pixel: on
// 1920 wide with base 1024, x = 1 resizes to 1 and comes back as 1024 / 1920 = 0. A zero screen
// size leaves the value alone instead of dividing by it.
bool gr_unsize_screen_pos(int *x, int *y)
{
    if (!gr_scaling_active()) {
        return false;
    }
    int base_w, base_h;
    gr_base_size(&base_w, &base_h);
    if (x && *x != 0 && gr_screen.max_w != 0) {
        *x = (int)(((int64_t)*x * base_w) / gr_screen.max_w);
    }
    if (y && *y != 0 && gr_screen.max_h != 0) {
        *y = (int)(((int64_t)*y * base_h) / gr_screen.max_h);
    }
    return true;
}

// Same scaling as gr_resize_screen_pos but without truncation: x = 1 on the 1920 wide screen
// becomes 1.875, where the integer form gives 1.
bool gr_resize_screen_posf(float *x, float *y)
{
    if (!gr_scaling_active()) {
        return false;
    }
    int base_w, base_h;
    gr_base_size(&base_w, &base_h);
    if (x && *x != 0.0f) {
        *x = (*x * (float)gr_screen.max_w) / (float)base_w;
    }
    if (y && *y != 0.0f) {
        *y = (*y * (float)gr_screen.max_h) / (float)base_h;
    }
    return true;
}

bool gr_unsize_screen_posf(float *x, float *y)
{
    if (!gr_scaling_active()) {
        return false;
    }
    int base_w, base_h;
    gr_base_size(&base_w, &base_h);
    if (x && *x != 0.0f && gr_screen.max_w != 0) {
        *x = (*x * (float)base_w) / (float)gr_screen.max_w;
    }
    if (y && *y != 0.0f && gr_screen.max_h != 0) {
        *y = (*y * (float)base_h) / (float)gr_screen.max_h;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Screen set-up

void gr_init_screen(int res, int mode, int w, int h)
{
    // Decides whether coordinates need scaling at all. 640 x 480 is always native and forces
    // GR_640; 1024 x 768 is native only when GR_1024 was asked for. Any other size keeps res as
    // its base: 1920 x 1080 with GR_1024 scales from 1024 x 768, and 1024 x 768 with GR_640 scales
    // from 640 x 480.
    if (w == 640 && h == 480) {
        gr_screen.rendering_base_res = -1;
        res = GR_640;
    } else if (w == 1024 && h == 768 && res == GR_1024) {
        gr_screen.rendering_base_res = -1;
    } else {
        gr_screen.rendering_base_res = res;
    }

    gr_screen.signature = gr_palette_signature_counter++;
    gr_screen.mode = mode;
    gr_screen.res = res;
    gr_screen.max_w = gr_screen.max_w_unscaled = gr_screen.save_max_w = w;
    gr_screen.max_h = gr_screen.max_h_unscaled = gr_screen.save_max_h = h;
    gr_screen.aspect = 1.0f;
    gr_screen.offset_x = gr_screen.offset_y = 0;
    gr_screen.offset_x_unscaled = gr_screen.offset_y_unscaled = 0;
    gr_screen.clip_left = gr_screen.clip_top = 0;
    gr_screen.clip_left_unscaled = gr_screen.clip_top_unscaled = 0;
    gr_screen.clip_right = gr_screen.clip_right_unscaled = w - 1;
    gr_screen.clip_bottom = gr_screen.clip_bottom_unscaled = h - 1;
    gr_screen.clip_width = gr_screen.clip_width_unscaled = w;
    gr_screen.clip_height = gr_screen.clip_height_unscaled = h;
    gr_screen.clip_aspect = (h != 0) ? (float)w / (float)h : 1.0f;

    // The plain fields stay in real pixels and the unscaled ones are redone in base pixels. For
    // 1920 wide and base 1024 the right edge is 1919 * 1024 / 1920 = 1023, the last base column.
    if (gr_screen.rendering_base_res != -1) {
        const int base_w = (gr_screen.rendering_base_res == GR_1024) ? 1024 : 640;
        const int base_h = (gr_screen.rendering_base_res == GR_1024) ? 768 : 480;
        gr_screen.max_w_unscaled = base_w;
        gr_screen.max_h_unscaled = base_h;
        if (w != 0) {
            gr_screen.clip_right_unscaled = (int)(((int64_t)(w - 1) * base_w) / w);
        }
        if (h != 0) {
            gr_screen.clip_bottom_unscaled = (int)(((int64_t)(h - 1) * base_h) / h);
        }
        gr_screen.clip_width_unscaled = base_w;
        gr_screen.clip_height_unscaled = base_h;
    }
}

// Sets the clip rectangle in both coordinate systems. The input is in base pixels when resize is
// set or a render target is in use, otherwise in real pixels; it is limited in that system first
// and converted afterwards.
void gr_apply_clip(int x, int y, int w, int h, bool resize)
{
    const bool to_base = resize || gr_screen.rendering_to_texture != -1;

    if (x < 0) {
        x = 0;
    }
    if (y < 0) {
        y = 0;
    }

    // The limits must be in the same units as the input, or a full-width base rectangle would be
    // judged against the wrong screen size.
    const int bound_w = to_base ? gr_screen.max_w_unscaled : gr_screen.max_w;
    const int bound_h = to_base ? gr_screen.max_h_unscaled : gr_screen.max_h;

    if (x >= bound_w) {
        x = bound_w - 1;
    }
    if (y >= bound_h) {
        y = bound_h - 1;
    }
    // The corner is already on the screen here, so only the size gives way: with a bound of 1024,
    // x = 1000 and w = 100 leave w = 24. A corner beyond the edge was moved to 1023, which leaves
    // a width of at most 1.
    if (x + w > bound_w) {
        w = bound_w - x;
    }
    if (y + h > bound_h) {
        h = bound_h - y;
    }
    if (w > bound_w) {
        w = bound_w;
    }
    if (h > bound_h) {
        h = bound_h;
    }

    // The limited input goes into the unscaled fields before conversion. The clip edges are
    // relative to the offset, so left and top are 0 and right is w - 1.
    gr_screen.offset_x_unscaled = x;
    gr_screen.offset_y_unscaled = y;
    gr_screen.clip_left_unscaled = 0;
    gr_screen.clip_right_unscaled = w - 1;
    gr_screen.clip_top_unscaled = 0;
    gr_screen.clip_bottom_unscaled = h - 1;
    gr_screen.clip_width_unscaled = w;
    gr_screen.clip_height_unscaled = h;

    // In base units the locals are scaled up for the real fields: with base 1024 on 1920, x = 100
    // and w = 200 become offset 187 and width 375.
    if (to_base) {
        gr_resize_screen_pos(&x, &y);
        gr_resize_screen_pos(&w, &h);
    } else {
        // In real units it is the stored unscaled fields that are converted down. Without active
        // scaling these calls do nothing and both sets of fields stay equal.
        gr_unsize_screen_pos(&gr_screen.offset_x_unscaled, &gr_screen.offset_y_unscaled);
        gr_unsize_screen_pos(&gr_screen.clip_right_unscaled, &gr_screen.clip_bottom_unscaled);
        gr_unsize_screen_pos(&gr_screen.clip_width_unscaled, &gr_screen.clip_height_unscaled);
    }

    gr_screen.offset_x = x;
    gr_screen.offset_y = y;
    gr_screen.clip_left = 0;
    gr_screen.clip_right = w - 1;
    gr_screen.clip_top = 0;
    gr_screen.clip_bottom = h - 1;
    gr_screen.clip_width = w;
    gr_screen.clip_height = h;
    gr_screen.clip_aspect = (h != 0) ? (float)w / (float)h : 1.0f;
}

void gr_apply_reset_clip()
{
    gr_screen.offset_x = gr_screen.offset_y = 0;
    gr_screen.clip_left = gr_screen.clip_top = 0;
    gr_screen.clip_right = gr_screen.max_w - 1;
    gr_screen.clip_bottom = gr_screen.max_h - 1;
    gr_screen.clip_width = gr_screen.max_w;
    gr_screen.clip_height = gr_screen.max_h;

    gr_screen.offset_x_unscaled = gr_screen.offset_y_unscaled = 0;
    gr_screen.clip_left_unscaled = gr_screen.clip_top_unscaled = 0;
    // The unscaled fields first receive the real size and are then converted in place: 1919 and
    // 1920 become 1023 and 1024 for a 1024 base on a 1920 wide screen. The offsets are 0 in either
    // system and need no conversion.
    gr_screen.clip_right_unscaled = gr_screen.max_w - 1;
    gr_screen.clip_bottom_unscaled = gr_screen.max_h - 1;
    gr_screen.clip_width_unscaled = gr_screen.max_w;
    gr_screen.clip_height_unscaled = gr_screen.max_h;
    gr_unsize_screen_pos(&gr_screen.clip_right_unscaled, &gr_screen.clip_bottom_unscaled);
    gr_unsize_screen_pos(&gr_screen.clip_width_unscaled, &gr_screen.clip_height_unscaled);

    gr_screen.clip_aspect = (gr_screen.clip_height != 0) ? (float)gr_screen.clip_width / (float)gr_screen.clip_height
                                                         : 1.0f;
}

static const char *const GR_WEB_CURSOR_MISSING =
    "\nWeb cursor bitmap not found.  This is most likely due to one of three reasons:\n"
    "\t1) You're running Corvessan Open from somewhere other than your Corvessan 2 folder;\n"
    "\t2) You've somehow corrupted your Corvessan 2 installation;\n"
    "\t3) You haven't installed Corvessan 2 at all.\n"
    "Number 1 can be fixed by simply moving the Corvessan Open executable file to the Corvessan 2 folder.  "
    "Numbers 2 and 3 can be fixed by installing or reinstalling Corvessan 2.  If neither of these solutions "
    "fixes your problem, you've found a bug and should report it.";

static void gr_close_at_exit()
{
    gr_close();
}

// Starts or restarts the screen and returns 1; a missing web cursor ends the program instead. The
// palette, font and bitmap steps need the renderer chosen above them, so keep the order.
int gr_init(int res, int mode, int depth, int w, int h)
{
    // A screen closed and started again is still closed at exit only once.
    static bool close_at_exit_registered = false;
    if (!close_at_exit_registered) {
        close_at_exit_registered = true;
        atexit(gr_close_at_exit);
    }
    // An earlier OpenGL screen must be cleaned up before the record is replaced below, because its
    // mode is known only from gr_screen.
    if (gr_inited && gr_screen.mode == GR_OPENGL) {
        gr_opengl_cleanup();
    }

    // Set before gr_set_palette runs, which otherwise would return early without telling the
    // renderer or the palette module.
    gr_inited = 1;
    gr_screen = screen_info();
    gr_view_near = Cmdline_clipdist;

    gr_init_screen(res, mode, w, h);
    gr_screen.bits_per_pixel = depth;
    gr_screen.bytes_per_pixel = depth / 8;
    // -1 means no render target. Any other value would switch coordinate scaling on, even at a
    // native size.
    gr_screen.rendering_to_texture = -1;
    gr_screen.recording_display_list = false;

    if (mode == GR_STUB) {
        gr_stub_init();
    } else if (mode == GR_OPENGL) {
        gr_opengl_init();
    }

    // Passing the name buffer itself keeps the current name, and the null palette selects the
    // built-in colours. This also gives the screen a new signature.
    gr_set_palette(gr_palette_name, nullptr, 0);

    // A new screen starts with an empty bitmap table, which takes the glyph
    // pages of the fonts read for an earlier one: those fonts go too.
    font_close();
    bm_init();

    // Loads the default cursor only when no cursor handle is held, so one chosen through
    // gr_set_cursor_bitmap is not replaced.
    if (gr_cursor == -1) {
        gr_cursor = bm_load("cursor");
    }

    if (gr_web_cursor < 0) {
        int nframes = 0;
        // Path type -1: any folder.
        gr_web_cursor = bm_load_animation("cursorweb", &nframes, nullptr, 0, -1);
        if (gr_web_cursor < 0) {
            Error("%s", GR_WEB_CURSOR_MISSING);
        }
    }

    // Comes after gr_set_palette so that the starting colour and tint carry the final signature.
    gr_init_color(&gr_screen.current_color, 0, 0, 0);
    if (gr_screen.gf_set_clear_color) {
        gr_screen.gf_set_clear_color(0, 0, 0);
    }
    gr_set_tint(nullptr);

    // The two cube-map targets, 512 pixels a side, are made only when environment mapping was
    // asked for on the command line; -1 marks them as absent.
    if (Cmdline_env) {
        gr_screen.envmap_static =
            bm_make_render_target(512, 512, BMP_FLAG_RENDER_TARGET_STATIC | BMP_FLAG_CUBEMAP);
        gr_screen.envmap_dynamic =
            bm_make_render_target(512, 512, BMP_FLAG_RENDER_TARGET_DYNAMIC | BMP_FLAG_CUBEMAP);
    } else {
        gr_screen.envmap_static = -1;
        gr_screen.envmap_dynamic = -1;
    }

    return 1;
}

// Clearing gr_inited at the end makes a second call return at once. The handler registered with
// atexit relies on this when the program has already closed the screen itself.
void gr_close()
{
    if (gr_inited != 1) {
        return;
    }
    palette_begin_change();
    if (gr_screen.mode == GR_OPENGL) {
        gr_opengl_cleanup();
    }
    font_close();
    gr_inited = 0;
}

static gr_frame_end_fn Gr_frame_end_callback = nullptr;

void gr_set_frame_end_callback(gr_frame_end_fn fn)
{
    Gr_frame_end_callback = fn;
}

// Runs the frame-end callback before the frame is flipped, so it still works on the frame about to
// be shown. The flip slot is called without a null test: a renderer must have been started first.
void gr_flip()
{
    if (Gr_frame_end_callback) {
        Gr_frame_end_callback();
    }
    gr_screen.gf_flip();
}

// Forwards only changes of state. The value is remembered even when no OpenGL screen is open, and
// since it starts at 0, a first call with 0 does nothing.
void gr_activate(int active)
{
    if (active == gr_last_activate) {
        return;
    }
    gr_last_activate = active;
    if (gr_inited == 1 && gr_screen.mode == GR_OPENGL) {
        gr_opengl_activate(active);
    }
}

void gr_set_cursor_bitmap(int handle, int lock_mode)
{
    if (gr_cursor_locked && lock_mode != GR_CURSOR_UNLOCK) {
        gr_cursor_locked = (lock_mode == GR_CURSOR_LOCK) ? 1 : 0;
        return;
    }
    // The old bitmap is unloaded only when the new handle differs; otherwise choosing the same
    // cursor again would release the bitmap still in use.
    if (gr_cursor >= 0 && gr_cursor != handle) {
        bm_unload(gr_cursor, 0);
        gr_cursor = -1;
    }
    gr_cursor = handle;
    if (lock_mode == GR_CURSOR_LOCK) {
        gr_cursor_locked = 1;
    }
}

// Only the current cursor can be unset. Another handle is ignored and its bitmap stays loaded, so
// a caller may pass a handle that has since been replaced.
void gr_unset_cursor_bitmap(int handle)
{
    if (handle >= 0 && handle == gr_cursor) {
        bm_unload(handle, 0);
        gr_cursor = -1;
    }
}

int gr_get_cursor_bitmap()
{
    return gr_cursor;
}

// Kept so that typing it does something harmless: the mode is fixed at start.
CONSOLE_COMMAND(gr, "Changes graphics mode") {}

CONSOLE_COMMAND(clear_color, "set clear color r, g, b")
{
    if (!console_process) {
        return;
    }
    // Each argument arrives in the same console_arg_int, so it is copied before the next one is
    // read.
    console_get_arg(CONSOLE_ARG_INT);
    const int r = console_arg_int;
    console_get_arg(CONSOLE_ARG_INT);
    const int g = console_arg_int;
    console_get_arg(CONSOLE_ARG_INT);
    const int b = console_arg_int;
    if (gr_screen.gf_set_clear_color) {
        gr_screen.gf_set_clear_color(r, g, b);
    }
}

// ---------------------------------------------------------------------------
// Colours and tints

static ubyte gr_clamp_component(int value)
{
    if (value < 0) {
        return 0;
    }
    if (value > 255) {
        return 255;
    }
    return (ubyte)value;
}

// Components outside a byte are clamped, not wrapped: 300 gives 255 and -5 gives 0. The result is
// opaque and belongs to the current screen signature.
void gr_init_color(color *clr, int r, int g, int b)
{
    clr->screen_sig = gr_screen.signature;
    clr->red = gr_clamp_component(r);
    clr->green = gr_clamp_component(g);
    clr->blue = gr_clamp_component(b);
    clr->alpha = 255;
    clr->ac_type = AC_TYPE_NONE;
    clr->is_alphacolor = 0;
    clr->raw_index = -1;
    clr->magic = GR_COLOR_MAGIC;
}

void gr_init_alphacolor(color *clr, int r, int g, int b, int alpha, int type)
{
    // Must come first: it resets alpha to 255 and the alphacolor fields to none, which the lines
    // below then overwrite.
    gr_init_color(clr, r, g, b);
    clr->alpha = gr_clamp_component(alpha);
    clr->ac_type = (ubyte)type;
    clr->is_alphacolor = 1;
}

void gr_set_color(int r, int g, int b)
{
    gr_init_color(&gr_screen.current_color, r, g, b);
}

// Makes clr the current colour. A record from an earlier signature is first rebuilt in place from
// its own components, so the caller's record is refreshed too and passes this test until the
// signature changes again.
void gr_set_color_record(color *clr)
{
    if (clr->screen_sig != gr_screen.signature) {
        if (clr->is_alphacolor) {
            gr_init_alphacolor(clr, clr->red, clr->green, clr->blue, clr->alpha, clr->ac_type);
        } else {
            gr_init_color(clr, clr->red, clr->green, clr->blue);
        }
    }
    // A copy is kept, so later changes to the caller's record do not affect drawing until it is
    // set again.
    gr_screen.current_color = *clr;
}

void gr_create_tint(tint *tnt, float r, float g, float b, float alpha)
{
    tnt->screen_sig = gr_screen.signature;
    tnt->red = r;
    tnt->green = g;
    tnt->blue = b;
    tnt->alpha = alpha;
}

// Stamps the caller's tint with the current signature and copies it. Null selects a tint of four
// zeros, alpha included.
void gr_set_tint(tint *tnt)
{
    if (tnt) {
        tnt->screen_sig = gr_screen.signature;
        gr_screen.current_tint = *tnt;
    } else {
        gr_screen.current_tint.screen_sig = gr_screen.signature;
        gr_screen.current_tint.red = 0.0f;
        gr_screen.current_tint.green = 0.0f;
        gr_screen.current_tint.blue = 0.0f;
        gr_screen.current_tint.alpha = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Palette

// The built-in palette: a 6 x 6 x 6 colour cube, then 40 greys.
static void gr_make_builtin_palette(ubyte *pal)
{
    for (int r = 0; r < 6; r++) {
        for (int g = 0; g < 6; g++) {
            for (int b = 0; b < 6; b++) {
                // Red varies slowest and blue fastest: r = 1, g = 2, b = 3 lands at entry 36 + 12
                // + 3 = 51 with the colour (51, 102, 153). The last, 5, 5, 5, is entry 215, full
                // white as 51 * 5 = 255.
                ubyte *entry = pal + 3 * (36 * r + 6 * g + b);
                entry[0] = (ubyte)(51 * r);
                entry[1] = (ubyte)(51 * g);
                entry[2] = (ubyte)(51 * b);
            }
        }
    }
    // Fills entries 216 to 255 with greys from 0 to 6 * 39 = 234, which completes the 256 colours.
    for (int n = 0; n < 40; n++) {
        ubyte *entry = pal + 3 * (216 + n);
        entry[0] = entry[1] = entry[2] = (ubyte)(6 * n);
    }
}

// Installs a palette of 768 bytes, or the built-in one for null, under a name cut at its first
// dot. Before the screen is started it only prepares the tables and returns 0; afterwards it
// returns what palette_changed reports.
int gr_set_palette(const char *name, ubyte *palette, int restrict_upper)
{
    palette_begin_change();

    // Compares addresses, not text: gr_init passes the buffer itself, which must not be copied
    // onto itself.
    if (name != gr_palette_name) {
        SAFE_STRCPY(gr_palette_name, name ? name : "none");
    }
    char *dot = strchr(gr_palette_name, '.');
    if (dot) {
        *dot = '\0';
    }

    // A new signature makes existing colour records stale, so gr_set_color_record rebuilds them on
    // their next use.
    gr_screen.signature = gr_palette_signature_counter++;

    if (palette) {
        memcpy(gr_palette, palette, sizeof(gr_palette));
    } else {
        gr_make_builtin_palette(gr_palette);
    }
    // Taken before the renderer is handed gr_palette, so this copy keeps the colours as they were
    // supplied.
    memcpy(gr_palette_copy, gr_palette, sizeof(gr_palette_copy));

    if (!gr_inited) {
        return 0;
    }

    if (gr_screen.gf_set_palette) {
        gr_screen.gf_set_palette(gr_palette, restrict_upper);
        // The renderer receives a writable table, so the result is copied back for the caller to
        // see the colours actually in use. Palette_current below is filled after this step for the
        // same reason.
        if (palette) {
            memcpy(palette, gr_palette, sizeof(gr_palette));
        }
    }

    memcpy(Palette_current, gr_palette, sizeof(gr_palette));
    return palette_changed(gr_palette_name, restrict_upper);
}

// ---------------------------------------------------------------------------
// Drawing

void gr_draw_bitmap(int x, int y, bool resize)
{
    if (gr_screen.mode == GR_STUB) {
        return;
    }
    int w = 0, h = 0;
    bm_get_info(gr_screen.current_bitmap, &w, &h, nullptr, nullptr, nullptr);

    float fx = (float)x, fy = (float)y, fw = (float)w, fh = (float)h;
    // A render target forces scaling even when the caller did not ask for it. Position and size
    // are scaled as floats, so the bitmap keeps its fractions of a pixel.
    if (resize || gr_screen.rendering_to_texture != -1) {
        gr_resize_screen_posf(&fx, &fy);
        gr_resize_screen_posf(&fw, &fh);
    }
    r3d_draw_screen_bitmap(fx, fy, fw, fh, TMAP_FLAG_INTERFACE);
}

// Draws several rectangles of the current bitmap in one call. The entries are completed and scaled
// in place, so a caller who wants to draw the same list again with scaling must fill in its
// coordinates anew.
void gr_draw_bitmap_list(bitmap_rect_list *list, int count, bool resize)
{
    if (!list || count < 1) {
        return;
    }
    const bool scale = resize || gr_screen.rendering_to_texture != -1;
    for (int i = 0; i < count; i++) {
        bitmap_rect_list *entry = &list[i];
        // A width or height below 1 asks for the bitmap's own size; both are then replaced, even
        // if one of them was valid.
        if (entry->w < 1 || entry->h < 1) {
            int w = 0, h = 0;
            bm_get_info(gr_screen.current_bitmap, &w, &h, nullptr, nullptr, nullptr);
            entry->w = w;
            entry->h = h;
        }
        if (scale) {
            gr_resize_screen_pos(&entry->x, &entry->y);
            gr_resize_screen_pos(&entry->w, &entry->h);
        }
    }
    r3d_draw_screen_rects(list, count, TMAP_FLAG_INTERFACE);
}

void gr_draw_rect(int x, int y, int w, int h, bool resize)
{
    if (gr_screen.mode == GR_STUB) {
        return;
    }
    // Scales only on request: unlike gr_draw_bitmap, a render target does not turn scaling on by
    // itself here.
    if (resize) {
        gr_resize_screen_pos(&x, &y);
        gr_resize_screen_pos(&w, &h);
    }
    const color *c = &gr_screen.current_color;
    r3d_draw_screen_rect_colored(x, y, w, h, c->red, c->green, c->blue, c->alpha);
}

// A tint component truncated toward zero and clamped to a byte.
static int gr_tint_component(float value)
{
    return gr_clamp_component((int)value);
}

void gr_draw_tint_rect(int x, int y, int w, int h, bool resize)
{
    if (gr_screen.mode == GR_STUB) {
        return;
    }
    if (resize) {
        gr_resize_screen_pos(&x, &y);
        gr_resize_screen_pos(&w, &h);
    }
    // Tint components are floats on the byte scale: 127.9 draws as 127, and values outside 0 to
    // 255 are clamped.
    const tint *t = &gr_screen.current_tint;
    r3d_draw_screen_rect_colored(x, y, w, h, gr_tint_component(t->red), gr_tint_component(t->green),
                                 gr_tint_component(t->blue), gr_tint_component(t->alpha));
}

// One screen vertex of the thick line.
static void gr_polyline_vertex(vertex *v, const vec3d *p, bool resize)
{
    *v = vertex();
    // Rounded up to whole pixels before scaling, so a base position of 10.2 counts as 11 and is
    // then scaled without further rounding.
    v->sx = ceilf(p->x);
    v->sy = ceilf(p->y);
    v->sw = 0.0f;
    v->u = 0.5f;
    v->v = 0.5f;
    v->flags = PF_PROJECTED;
    v->r = gr_screen.current_color.red;
    v->g = gr_screen.current_color.green;
    v->b = gr_screen.current_color.blue;
    if (resize) {
        gr_resize_screen_posf(&v->sx, &v->sy);
    }
}

// Draws each segment as a quad and fills the bends between them with triangles. The given points
// form one edge of the band and the thickness extends to one side of it. Fewer than two points
// draw nothing.
void gr_draw_thick_polyline(const vec3d *const *points, int count, float thickness, bool resize)
{
    if (!points || count < 2) {
        return;
    }

    // Opens a 3D frame only when the caller has none open, and closes only the one it opened, so
    // the function works both inside and outside a frame.
    const bool own_frame = (r3d_frame_depth() == 0);
    if (own_frame) {
        r3d_start_frame(1, __FILE__, __LINE__);
    }
    // The depth mode is saved and put back at the end. Culling is not saved: it is always on when
    // the function returns.
    const int saved_zbuffer = gr_screen.gf_zbuffer_get();
    gr_screen.gf_zbuffer_set(0);
    gr_screen.gf_set_cull(false);

    const int poly_flags = TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD;
    vec3d prev_b = vmd_zero_vector;
    for (int i = 0; i < count - 1; i++) {
        const vec3d *p0 = points[i];
        const vec3d *p1 = points[i + 1];
        vec3d d;
        vec3d_sub(&d, p1, p0);

        // The segment direction turned a quarter in the screen plane. From (0, 0) to (10, 0) it
        // gives (0, -10), scaled to (0, -1); with thickness 2 the outer corners are (0, -2) and
        // (10, -2).
        vec3d n = {d.y, -d.x, d.z};
        const float mag = vec3d_mag(&n);
        // Two equal points have no direction. The zero vector avoids dividing by zero and
        // collapses the quad to a point.
        if (mag > 0.0f) {
            vec3d_scale(&n, 1.0f / mag);
        } else {
            n = vmd_zero_vector;
        }

        vec3d corner_a, corner_b;
        vec3d_scale_add(&corner_a, p0, &n, thickness);
        vec3d_add(&corner_b, &corner_a, &d);

        vertex quad[4];
        gr_polyline_vertex(&quad[0], p0, resize);
        gr_polyline_vertex(&quad[1], &corner_a, resize);
        gr_polyline_vertex(&quad[2], &corner_b, resize);
        gr_polyline_vertex(&quad[3], p1, resize);
        vertex *quad_list[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};
        r3d_draw_poly_constant_sw(4, quad_list, poly_flags, 0.1f);

        // At a bend the outer edges of two quads do not meet. This triangle joins the shared
        // point, this quad's first outer corner and the previous quad's last one; the first
        // segment has no predecessor.
        if (i > 0) {
            vertex joint[3];
            gr_polyline_vertex(&joint[0], p0, resize);
            gr_polyline_vertex(&joint[1], &corner_a, resize);
            gr_polyline_vertex(&joint[2], &prev_b, resize);
            vertex *joint_list[3] = {&joint[0], &joint[1], &joint[2]};
            r3d_draw_poly_constant_sw(3, joint_list, poly_flags, 0.1f);
        }
        prev_b = corner_b;
    }

    gr_screen.gf_zbuffer_set(saved_zbuffer);
    gr_screen.gf_set_cull(true);
    if (own_frame) {
        r3d_end_frame(__FILE__, __LINE__);
    }
}

// ---------------------------------------------------------------------------
// Vertex lists

void mesh_list_allocate(mesh_list *list, int count)
{
    // Enough room already: the arrays, their contents and n_verts stay as they are. Growing, in
    // contrast, throws the old vertices away and starts again at zero, so size the list before
    // filling it.
    if (list->currently_allocated >= count) {
        return;
    }
    mesh_list_free(list);
    if (count > 0) {
        // Allocated without may_fail, so a failure ends the program and the memset calls below
        // never see a null pointer.
        list->vert = static_cast<vertex *>(mem_alloc(sizeof(vertex) * (size_t)count));
        list->norm = static_cast<vec3d *>(mem_alloc(sizeof(vec3d) * (size_t)count));
        memset(static_cast<void *>(list->vert), 0, sizeof(vertex) * (size_t)count);
        memset(static_cast<void *>(list->norm), 0, sizeof(vec3d) * (size_t)count);
    }
    list->n_verts = 0;
    list->currently_allocated = count;
}

void mesh_list_free(mesh_list *list)
{
    // mem_free returns null, which leaves both pointers cleared; freeing the list a second time is
    // harmless.
    list->vert = static_cast<vertex *>(mem_free(list->vert));
    list->norm = static_cast<vec3d *>(mem_free(list->norm));
    // Without arrays the list has no room: a later allocate must grow it.
    list->currently_allocated = 0;
    list->n_verts = 0;
}

// Searches other for a vertex equal to the one at index in list and returns the first match, or -1
// when there is none or the input is invalid. Position, texture coordinates and normal must all be
// exactly equal, with no tolerance: two corners at one place with different normals stay distinct.
int mesh_list_find_vertex(const mesh_list *list, int index, const mesh_list *other)
{
    if (!list || !other || index < 0 || index >= list->n_verts) {
        return -1;
    }
    const vertex *want = &list->vert[index];
    const vec3d *want_norm = &list->norm[index];
    for (int i = 0; i < other->n_verts; i++) {
        const vertex *v = &other->vert[i];
        const vec3d *n = &other->norm[i];
        if (v->world.x == want->world.x && v->world.y == want->world.y && v->world.z == want->world.z &&
            v->u == want->u && v->v == want->v && n->x == want_norm->x && n->y == want_norm->y &&
            n->z == want_norm->z) {
            return i;
        }
    }
    return -1;
}

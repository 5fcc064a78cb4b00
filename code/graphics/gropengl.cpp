/*
 * Starts, presents and shuts down the OpenGL renderer in an SDL window. gr_opengl_init opens the
 * video mode, checks the GL version, fills the gr_screen function table through which drawing is
 * called, and then sets the initial GL state and the feature switches. gr_opengl_flip ends each
 * frame, and gr_opengl_activate moves between full-screen, windowed and minimised as focus
 * changes. The flag opengl_initialised ties these together: flip and clean-up do nothing while it
 * is 0. Gamma ramps and two console commands complete the module.
 */
#include "graphics/gropengl.h"
#include "graphics/gropengl_internal.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "graphics/2d.h"
#include "graphics/gropengl2d.h"
#include "graphics/gropenglbmpman.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropengllight.h"
#include "graphics/gropenglmovie.h"
#include "graphics/gropenglstate.h"
#include "graphics/gropengltexture.h"
#include "graphics/gropengltnl.h"
#include "graphics/grprofile.h"
#include "graphics/grscreencap.h"
#include "io/mouse.h"
#include "osapi/osapi.h"
#include "osapi/osregistry.h"

#include <SDL.h>

#include <cmath>

// Set to 1 once the GL version has been accepted, and back to 0 by clean-up or shutdown.
int opengl_initialised = 0;
// Of the three window states at most one is 1, which opengl_set_window_state ensures by clearing
// all of them first. All are 0 until the first switch.
int fullscreen_done = 0;
int windowed = 0;
int minimised = 0;
// Three tables of 256 entries in one block: red, then green, then blue. It is allocated by the
// first gr_opengl_set_video_mode that may change gamma, reused by later ones, and serves as the
// baseline for gamma changes.
ushort *GL_saved_gamma_ramp = nullptr;
static int GL_max_elements_vertices = 0;
int GL_max_elements_indices = 0;
int use_vbo = 0;
int use_pbo = 0;
int opengl_fog_method = OGL_FOG_STANDARD;

#define OGL_GAMMA_ENTRIES 256

// Outlives a restart of the renderer, so that gr_opengl_shutdown is registered with atexit just
// once.
static int GL_shutdown_registered = 0;

// ---------------------------------------------------------------------------
// Small helpers

int opengl_check_for_errors()
{
    int count = 0;
    GLenum error;
    // GL hands out one recorded error per call, so the loop drains them until none is left. It
    // also ends, without counting, at a code for which GLU has no text.
    while ((error = glGetError()) != GL_NO_ERROR && gluErrorString(error)) {
        count++;
    }
    return count;
}

// Accepts 1.1 and later. "2.1.0 Mesa" yields 2 and 1 and passes, while "1.0" is refused. The
// numbers are stored even on refusal, because gr_opengl_init prints them in its error message.
int opengl_version_is_supported(const char *version, int *major, int *minor)
{
    int found_major = 0, found_minor = 0;
    // A string such as "3" fills just the first number. Both are then put back to 0, so a partly
    // read version counts as 0.0 and is refused.
    if (!version || sscanf(version, "%d.%d", &found_major, &found_minor) != 2) {
        found_major = found_minor = 0;
    }
    if (major) {
        *major = found_major;
    }
    if (minor) {
        *minor = found_minor;
    }
    if (found_major <= 0) {
        return 0;
    }
    if (found_major == 1 && found_minor <= 0) {
        return 0;
    }
    return 1;
}

static void opengl_set_window_state(int *which)
{
    // The clearing comes first because which points at one of these same three flags.
    fullscreen_done = 0;
    windowed = 0;
    minimised = 0;
    *which = 1;
}

static int opengl_surface_is_fullscreen()
{
    // Asks SDL for the real state instead of trusting fullscreen_done, which can be 1 while the
    // game runs in a window. Having no surface counts as not full-screen.
    const SDL_Surface *surface = SDL_GetVideoSurface();
    return surface && (surface->flags & SDL_FULLSCREEN);
}

// ---------------------------------------------------------------------------
// Gamma

static ushort opengl_clamp_ramp(double value)
{
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(value > 0.0)) {
        return 0;
    }
    if (value > 65535.0) {
        return 65535;
    }
    return (ushort)value;
}

// Fills all 768 entries of out. A gamma of zero, below zero or NaN gives an all-black ramp. A
// gamma of 1 returns the saved ramp unchanged, and without a saved ramp the result is a straight
// line whatever the gamma.
void opengl_make_gamma_ramp(float gamma, const ushort *saved, ushort *out)
{
    memset(out, 0, sizeof(ushort) * 3 * OGL_GAMMA_ENTRIES);
    if (!(gamma > 0.0f)) {
        return;
    }
    if (gamma == 1.0f || !saved) {
        for (int c = 0; c < 3; c++) {
            for (int i = 0; i < OGL_GAMMA_ENTRIES; i++) {
                // Multiplying by 257 stretches 0..255 exactly over 0..65535, as 255 x 257 = 65535.
                out[c * OGL_GAMMA_ENTRIES + i] = saved ? saved[c * OGL_GAMMA_ENTRIES + i] : (ushort)(i * 257);
            }
        }
        return;
    }
    ushort curve[OGL_GAMMA_ENTRIES];
    for (int i = 0; i < OGL_GAMMA_ENTRIES; i++) {
        // For gamma 2, entry 64 is the square root of 64/255, about 0.501, which scales and rounds
        // to 32832.
        const double g = (double)(int)(65535.0 * pow(i / 255.0, 1.0 / gamma) + 0.5);
        curve[i] = opengl_clamp_ramp(g);
    }
    // The curve is taken relative to the ramp the system had.
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < OGL_GAMMA_ENTRIES; i++) {
            // Twice the curve minus the saved value. Over a straight saved ramp, entry 64 holds
            // 16448, so gamma 2 gives 65664 - 16448 = 49216. Gamma 0.5 gives 2 x 4128 - 16448 =
            // -8192, which is why the result needs clamping.
            out[c * OGL_GAMMA_ENTRIES + i] =
                opengl_clamp_ramp(2.0 * curve[i] - (double)saved[c * OGL_GAMMA_ENTRIES + i]);
        }
    }
}

void gr_opengl_set_gamma(float gamma)
{
    // The requested value is recorded even when the display is left alone, be it through the
    // command line or a failed allocation. The integer form counts tenths: 1.5 becomes 15.
    gr_gamma = gamma;
    gr_gamma_int = (int)(gamma * 10.0f);
    if (Cmdline_no_set_gamma) {
        return;
    }
    ushort *ramp = static_cast<ushort *>(mem_alloc(sizeof(ushort) * 3 * OGL_GAMMA_ENTRIES, 1));
    if (!ramp) {
        return;
    }
    opengl_make_gamma_ramp(gamma, GL_saved_gamma_ramp, ramp);
    // SDL takes one pointer per colour, hence the steps of 256 entries.
    SDL_SetGammaRamp(ramp, ramp + OGL_GAMMA_ENTRIES, ramp + 2 * OGL_GAMMA_ENTRIES);
    mem_free(ramp);
}

// ---------------------------------------------------------------------------
// Video mode and window modes

static void opengl_set_channel(bm_channel *ch, int bits, int shift, int scale, int mask)
{
    ch->bits = bits;
    ch->shift = shift;
    ch->scale = scale;
    ch->mask = mask;
}

// Returns 0 on success and 1 for an unsupported colour depth or an SDL failure, which
// gr_opengl_init treats as fatal. Its order matters: pixel formats first, since the GL attributes
// are read from them, then attributes, then the window, and last whatever needs an existing
// window.
int gr_opengl_set_video_mode()
{
    if (gr_screen.bits_per_pixel == 16) {
        // The arguments are bits, shift, scale and mask. Green here has 6 bits at shift 5, so its
        // largest value 63 lands on 0x07E0, and 63 x 4 = 252 brings it close to the 8-bit maximum.
        opengl_set_channel(&Screen_pixel_format.red, 5, 11, 8, 0xF800);
        opengl_set_channel(&Screen_pixel_format.green, 6, 5, 4, 0x07E0);
        opengl_set_channel(&Screen_pixel_format.blue, 5, 0, 8, 0x001F);
    } else if (gr_screen.bits_per_pixel == 32) {
        opengl_set_channel(&Screen_pixel_format.red, 8, 16, 1, 0xFF0000);
        opengl_set_channel(&Screen_pixel_format.green, 8, 8, 1, 0xFF00);
        opengl_set_channel(&Screen_pixel_format.blue, 8, 0, 1, 0xFF);
        // The mask uses the top bit, which no positive int can hold, so it is written unsigned and
        // converted.
        opengl_set_channel(&Screen_pixel_format.alpha, 8, 24, 1, (int)0xFF000000u);
    } else {
        return 1;
    }
    // The texture formats are 16-bit whatever the screen depth: one alpha bit with 5 bits per
    // colour, or 4 bits for each channel. With 4 bits the scale 17 reaches the full range, 15 x 17
    // = 255.
    opengl_set_channel(&Texture_pixel_format.red, 5, 10, 8, 0x7C00);
    opengl_set_channel(&Texture_pixel_format.green, 5, 5, 8, 0x03E0);
    opengl_set_channel(&Texture_pixel_format.blue, 5, 0, 8, 0x001F);
    opengl_set_channel(&Texture_pixel_format.alpha, 1, 15, 255, 0x8000);
    opengl_set_channel(&Alpha_pixel_format.red, 4, 8, 17, 0x0F00);
    opengl_set_channel(&Alpha_pixel_format.green, 4, 4, 17, 0x00F0);
    opengl_set_channel(&Alpha_pixel_format.blue, 4, 0, 17, 0x000F);
    opengl_set_channel(&Alpha_pixel_format.alpha, 4, 12, 17, 0xF000);

    if (!Cmdline_no_set_gamma && !GL_saved_gamma_ramp) {
        GL_saved_gamma_ramp = static_cast<ushort *>(mem_alloc(sizeof(ushort) * 3 * OGL_GAMMA_ENTRIES, 1));
        if (GL_saved_gamma_ramp) {
            for (int c = 0; c < 3; c++) {
                for (int i = 0; i < OGL_GAMMA_ENTRIES; i++) {
                    // Starts as a straight line, so the table holds a usable ramp even if SDL
                    // cannot report the real one further down.
                    GL_saved_gamma_ramp[c * OGL_GAMMA_ENTRIES + i] = (ushort)(i * 257);
                }
            }
        } else {
            // With no table to hold the baseline, gamma changes are switched off for the rest of
            // the run.
            Cmdline_no_set_gamma = 1;
        }
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "Couldn't init SDL: %s", SDL_GetError());
        return 1;
    }

    // The grab is wanted for a game that will run in a window, either by command line or by the
    // Fullscreen setting, unless grabbing is turned off.
    const int want_grab = (Cmdline_window || settings_read_uint(nullptr, "Fullscreen", 1) == 0) && !Cmdline_nograb;

    // SDL applies these attributes when the video mode is set, so they have to be in place before
    // SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, Screen_pixel_format.red.bits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, Screen_pixel_format.green.bits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, Screen_pixel_format.blue.bits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (gr_screen.bits_per_pixel == 32) ? 24 : 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The swap interval: wait for the vertical retrace unless -no_vsync.
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, Cmdline_no_vsync ? 0 : 1);

    // The mode is opened in a window first, even for a full-screen game; gr_opengl_init switches
    // later through opengl_go_fullscreen.
    if (!SDL_SetVideoMode(gr_screen.max_w, gr_screen.max_h, gr_screen.bits_per_pixel, SDL_OPENGL)) {
        fprintf(stderr, "Couldn't set video mode: %s", SDL_GetError());
        return 1;
    }

    int r = 0, g = 0, b = 0, depth = 0, double_buffer = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &double_buffer);

    // SDL grabs only an existing window, so the grab follows the video mode.
    if (want_grab) {
        SDL_WM_GrabInput(SDL_GRAB_ON);
    }
    SDL_ShowCursor(0);
    // A held key starts repeating after 500 ms and then repeats every 30 ms.
    SDL_EnableKeyRepeat(500, 30);
    if (GL_saved_gamma_ramp) {
        // Replaces the straight line with the ramp in force now, which opengl_make_gamma_ramp
        // later works against.
        SDL_GetGammaRamp(GL_saved_gamma_ramp, GL_saved_gamma_ramp + OGL_GAMMA_ENTRIES,
                         GL_saved_gamma_ramp + 2 * OGL_GAMMA_ENTRIES);
    }
    return 0;
}

// Marks the state as done even when the setting asks for a window or the fallback was taken. Later
// calls then return at once, until minimising or a switch to windowed clears fullscreen_done.
void opengl_go_fullscreen()
{
    if (Cmdline_window || fullscreen_done) {
        return;
    }
    os_mutex_lock();
    if (settings_read_uint(nullptr, "Fullscreen", 1) == 1 && !opengl_surface_is_fullscreen()) {
        // A depth of 0 lets SDL use the current display depth. If full-screen is refused, the same
        // size is tried in a window, and the program ends only if that fails too.
        if (!SDL_SetVideoMode(gr_screen.max_w, gr_screen.max_h, 0, SDL_FULLSCREEN | SDL_OPENGL)) {
            if (!SDL_SetVideoMode(gr_screen.max_w, gr_screen.max_h, 0, SDL_OPENGL)) {
                // Released before leaving, since exit still runs the atexit handlers on this
                // thread, gr_opengl_shutdown among them.
                os_mutex_unlock();
                exit(1);
            }
        }
    }
    opengl_set_window_state(&fullscreen_done);
    os_mutex_unlock();
}

// Acts only when the command line asked for a window. A failed switch produces a warning, and the
// state is still recorded as windowed.
void opengl_go_windowed()
{
    if (!Cmdline_window) {
        return;
    }
    os_mutex_lock();
    if (opengl_surface_is_fullscreen()) {
        if (!SDL_SetVideoMode(gr_screen.max_w, gr_screen.max_h, 0, SDL_OPENGL)) {
            Warning("Unable to enter windowed mode!");
        }
    }
    opengl_set_window_state(&windowed);
    os_mutex_unlock();
}

// Iconifies a full-screen window that is not minimised yet.
static void opengl_minimise()
{
    // Callers hold the os mutex. A game in a window is left as it is. Setting minimised clears
    // fullscreen_done, and that is what lets opengl_go_fullscreen act again on the next
    // activation.
    if (!minimised && opengl_surface_is_fullscreen()) {
        SDL_WM_IconifyWindow();
        opengl_set_window_state(&minimised);
    }
}

void gr_opengl_activate(int active)
{
    if (active) {
        // Both switch functions take the os mutex themselves, so they are called before it is
        // locked for the grab.
        if (Cmdline_window) {
            opengl_go_windowed();
        } else {
            opengl_go_fullscreen();
        }
        if (!Cmdline_nograb) {
            os_mutex_lock();
            // Tested after the switch, because a full-screen request may have fallen back to a
            // window, which then needs the grab.
            if (!opengl_surface_is_fullscreen()) {
                SDL_WM_GrabInput(SDL_GRAB_ON);
            }
            os_mutex_unlock();
        }
    } else {
        os_mutex_lock();
        opengl_minimise();
        // SDL_GRAB_QUERY reports the current grab without changing it, so input is released only
        // if it was held.
        if (SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON) {
            SDL_WM_GrabInput(SDL_GRAB_OFF);
        }
        os_mutex_unlock();
    }
}

// ---------------------------------------------------------------------------
// Flip, clean-up, shutdown

void gr_opengl_flip()
{
    if (!opengl_initialised) {
        return;
    }
    // Clipping left over from the frame would otherwise cut off the cursor drawn below.
    gr_opengl_reset_clip();
    mouse_eval_deltas();
    opengl_mouse_area_frame_start();

    if (mouse_is_visible()) {
        gr_opengl_reset_clip();
        int mx = 0, my = 0;
        mouse_get_pos(&mx, &my);
        // The pixels under the cursor are saved before it is drawn, since afterwards they would
        // already contain it. This happens even when gr_cursor is negative and no cursor image
        // follows.
        opengl_save_mouse_area(mx, my, OGL_MOUSE_AREA_SIZE, OGL_MOUSE_AREA_SIZE);
        if (gr_cursor >= 0) {
            int w = 0, h = 0;
            bm_get_info(gr_cursor, &w, &h, nullptr, nullptr, nullptr);
            gr_opengl_set_bitmap(gr_cursor, 0, 0, 1.0f);
            gr_opengl_draw_bitmap_section(mx, my, w, h, 0, 0, false);
        }
    }

    // Drawn before the capture, so the timing bars appear in captured frames as well.
    if (Cmdline_timerbar) {
        opengl_profile_draw();
        opengl_profile_frame_start();
    }

    // The finished frame, cursor and all, is what a capture keeps.
    opengl_capture_finished_frame();
    // The back buffer is undefined after a swap, so whatever reads the frame has to run before
    // this call.
    SDL_GL_SwapBuffers();
    opengl_tcache_frame();
}

void gr_opengl_cleanup()
{
    if (!opengl_initialised) {
        return;
    }
    // Clear, flip, clear blanks both buffers of the double-buffered window. It has to precede the
    // reset of opengl_initialised, because gr_opengl_flip returns at once when that is 0.
    gr_opengl_reset_clip();
    gr_opengl_clear();
    gr_flip();
    gr_opengl_clear();
    opengl_initialised = 0;
    opengl_tcache_free_idle();

    os_mutex_lock();
    // For a full-screen window this also clears fullscreen_done, so a following gr_opengl_init can
    // go full-screen again.
    opengl_minimise();
    os_mutex_unlock();
}

// Registered with atexit by gr_opengl_init. It does not test opengl_initialised, so it also runs
// its steps after gr_opengl_cleanup.
void gr_opengl_shutdown()
{
    opengl_light_shutdown();
    opengl_tnl_shutdown();
    opengl_screencap_shutdown();
    // The framebuffers belong to this context: a later one starts without.
    opengl_kill_all_render_targets();
    opengl_tcache_shutdown();
    opengl_initialised = 0;
}

// ---------------------------------------------------------------------------
// The renderer table

static void gr_opengl_none() {}
// Like the other empty functions here, it fills a table entry for which this renderer has nothing
// to do, so the entry can be called without a null test.
static void gr_opengl_set_palette(const ubyte *, int) {}
static void gr_opengl_unlock() {}
static void gr_opengl_set_filter(bool) {}
static void gr_opengl_model_drawing(bool) {}

static int gr_opengl_lock()
{
    // Reports success without doing any work; the matching unlock is empty too.
    return 1;
}

// Points the gr_screen entries at this renderer. It runs on every gr_opengl_init, before any step
// there that may draw through the table. A function with a changed signature must be changed in
// the table type as well.
void gr_opengl_fill_table()
{
    gr_screen.gf_start_display_list = gr_opengl_start_display_list;
    gr_screen.gf_end_display_list = gr_opengl_end_display_list;
    gr_screen.gf_call_display_list = gr_opengl_call_display_list;
    gr_screen.gf_flip = gr_opengl_flip;
    gr_screen.gf_none_4 = gr_opengl_none;
    gr_screen.gf_set_palette = gr_opengl_set_palette;
    gr_screen.gf_none_6 = gr_opengl_none;
    gr_screen.gf_none_7 = gr_opengl_none;
    gr_screen.gf_flash = gr_opengl_flash;
    gr_screen.gf_flash_alpha = gr_opengl_flash_alpha;
    gr_screen.gf_set_clip = gr_opengl_set_clip;
    gr_screen.gf_reset_clip = gr_opengl_reset_clip;
    gr_screen.gf_set_bitmap = gr_opengl_set_bitmap;
    gr_screen.gf_clear = gr_opengl_clear;
    gr_screen.gf_bitmap_section = gr_opengl_draw_bitmap_section;
    gr_screen.gf_alpha_bitmap = gr_opengl_draw_alpha_bitmap;
    gr_screen.gf_alpha_bitmap_section = gr_opengl_draw_alpha_bitmap_section;
    gr_screen.gf_string = gr_opengl_string;
    gr_screen.gf_gradient_line = gr_opengl_gradient;
    gr_screen.gf_circle = gr_opengl_circle;
    gr_screen.gf_curve = gr_opengl_curve;
    gr_screen.gf_line = gr_opengl_line;
    gr_screen.gf_vertex_line = gr_opengl_vertex_line;
    gr_screen.gf_pixel = gr_opengl_pixel;
    gr_screen.gf_stretch_bitmap = gr_opengl_scaler;
    gr_screen.gf_textured_polygon = gr_opengl_draw_polygon;
    gr_screen.gf_screenshot = gr_opengl_screenshot;
    gr_screen.gf_zbuffer_get = gr_opengl_zbuffer_get;
    gr_screen.gf_zbuffer_set = gr_opengl_zbuffer_set;
    gr_screen.gf_zbuffer_clear = gr_opengl_zbuffer_clear;
    gr_screen.gf_save_screen = gr_opengl_save_screen;
    gr_screen.gf_restore_screen = gr_opengl_restore_screen;
    gr_screen.gf_free_screen = gr_opengl_free_screen;
    gr_screen.gf_frame_dump_start = gr_opengl_dump_frame_start;
    gr_screen.gf_frame_dump = gr_opengl_dump_frame;
    gr_screen.gf_frame_dump_stop = gr_opengl_dump_frame_stop;
    gr_screen.gf_set_gamma = gr_opengl_set_gamma;
    gr_screen.gf_lock = gr_opengl_lock;
    gr_screen.gf_unlock = gr_opengl_unlock;
    gr_screen.gf_read_region = gr_opengl_get_region;
    gr_screen.gf_set_fog = gr_opengl_fog_set;
    gr_screen.gf_none_44 = gr_opengl_none;
    gr_screen.gf_set_cull = gr_opengl_set_cull;
    gr_screen.gf_cross_fade = gr_opengl_cross_fade;
    gr_screen.gf_set_filter = gr_opengl_set_filter;
    gr_screen.gf_set_texture = gr_opengl_tcache_set;
    gr_screen.gf_preload_texture = gr_opengl_preload;
    gr_screen.gf_set_clear_color = gr_opengl_set_clear_color;
    gr_screen.gf_bm_free_data = gr_opengl_bm_free_data;
    gr_screen.gf_bm_created = gr_opengl_bm_created;
    gr_screen.gf_bm_read_header = gr_opengl_bm_read_header;
    gr_screen.gf_bm_slot_init = gr_opengl_bm_init;
    gr_screen.gf_bm_page_in_start = gr_opengl_bm_page_in_start;
    gr_screen.gf_bm_lock = gr_opengl_bm_lock;
    gr_screen.gf_bm_make_render_target = gr_opengl_bm_make_render_target;
    gr_screen.gf_bm_set_render_target = gr_opengl_bm_set_render_target;
    gr_screen.gf_translate_texture_matrix = gr_opengl_translate_texture_matrix;
    gr_screen.gf_push_texture_matrix = gr_opengl_push_texture_matrix;
    gr_screen.gf_pop_texture_matrix = gr_opengl_pop_texture_matrix;
    gr_screen.gf_set_texture_addressing = gr_opengl_set_texture_addressing;
    gr_screen.gf_make_vertex_buffer = gr_opengl_make_buffer;
    gr_screen.gf_destroy_vertex_buffer = gr_opengl_destroy_buffer;
    gr_screen.gf_set_vertex_buffer = gr_opengl_set_buffer;
    gr_screen.gf_render_vertex_buffer = gr_opengl_render_buffer;
    gr_screen.gf_set_projection = gr_opengl_set_projection_matrix;
    gr_screen.gf_end_projection = gr_opengl_end_projection_matrix;
    gr_screen.gf_set_view = gr_opengl_set_view_matrix;
    gr_screen.gf_end_view = gr_opengl_end_view_matrix;
    gr_screen.gf_push_scale = gr_opengl_push_scale_matrix;
    gr_screen.gf_pop_scale = gr_opengl_pop_scale_matrix;
    gr_screen.gf_start_instance = gr_opengl_start_instance_matrix;
    gr_screen.gf_start_instance_angles = gr_opengl_start_angles_instance_matrix;
    gr_screen.gf_end_instance = gr_opengl_end_instance_matrix;
    gr_screen.gf_make_light = gr_opengl_make_indexed_light;
    gr_screen.gf_none_79 = gr_opengl_none;
    gr_screen.gf_none_80 = gr_opengl_none;
    gr_screen.gf_add_light = gr_opengl_make_light;
    gr_screen.gf_reset_lights = gr_opengl_reset_lighting;
    gr_screen.gf_set_ambient_light = gr_opengl_set_ambient_light;
    gr_screen.gf_set_lighting = gr_opengl_set_lighting;
    gr_screen.gf_center_alpha = gr_opengl_center_alpha;
    gr_screen.gf_start_clip_plane = gr_opengl_start_clip_plane;
    gr_screen.gf_end_clip_plane = gr_opengl_end_clip_plane;
    gr_screen.gf_model_drawing = gr_opengl_model_drawing;
    gr_screen.gf_none_89 = gr_opengl_none;
    gr_screen.gf_set_fill_mode = gr_opengl_set_fill_mode;
    gr_screen.gf_set_texture_panning = gr_opengl_set_texture_offset;
    gr_screen.gf_none_92 = gr_opengl_none;
    gr_screen.gf_line_3d = gr_opengl_draw_3d_line;
    gr_screen.gf_sphere = gr_opengl_draw_sphere;
    gr_screen.gf_movie_begin = gr_opengl_movie_begin;
    gr_screen.gf_movie_scale = gr_opengl_movie_scale;
    gr_screen.gf_movie_draw = gr_opengl_movie_draw;
    gr_screen.gf_movie_end = gr_opengl_movie_end;
}

// ---------------------------------------------------------------------------
// Start-up

void gr_opengl_init()
{
    if (!opengl_initialised) {
        if (!GL_shutdown_registered) {
            GL_shutdown_registered = 1;
            atexit(gr_opengl_shutdown);
        }
    } else {
        // A restart first blanks and releases the running renderer, then goes through the same
        // steps as a first start.
        gr_opengl_cleanup();
        opengl_initialised = 0;
    }

    if (gr_opengl_set_video_mode() != 0) {
        Error("Unable to initialize display device!\n");
    }

    int major = 0, minor = 0;
    // Needs the context that the video mode has just created. Without one the result is null,
    // which the version check reads as 0.0.
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (!opengl_version_is_supported(version, &major, &minor)) {
        Error("Current GL Version of %i.%i is less than the required version of %i.%i.\nSwitch video modes or "
              "update your drivers.",
              major, minor, OGL_REQUIRED_MAJOR, OGL_REQUIRED_MINOR);
    }

    // Must be set before the flip further down, which would otherwise return without presenting
    // anything.
    opengl_initialised = 1;
    gr_opengl_fill_table();

    // Comes before every opengl_extension_enabled query below.
    opengl_init_extensions();
    // The texture cache and the unit switches below need the unit count.
    GLint units = 1;
    // If the driver does not know this query, it records an error and leaves units at 1. The
    // result is then held between 1 and TCACHE_MAX_UNITS.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    GL_supported_texture_units = (units < 1) ? 1 : ((units > TCACHE_MAX_UNITS) ? TCACHE_MAX_UNITS : units);
    opengl_tcache_init();
    if (Cmdline_window) {
        opengl_go_windowed();
    } else {
        opengl_go_fullscreen();
    }

    // Discards errors raised by the probing so far, so that a later check does not report them.
    opengl_check_for_errors();

    opengl_state_reset();
    opengl_switch_texture_unit(-1, 0);
    opengl_set_texture_target(GL_TEXTURE_2D);
    opengl_switch_texture_unit(0, 1);

    glViewport(0, 0, gr_screen.max_w, gr_screen.max_h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the height as bottom and 0 as top puts the origin in the upper left with y growing
    // downward, one unit per pixel. At 1024 x 768 the lower right corner is (1024, 768).
    glOrtho(0, gr_screen.max_w, gr_screen.max_h, 0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_FOG_HINT, GL_NICEST);
    // The depth test starts off; the z-buffer switches say so, whatever a
    // window before this one left them at.
    glDisable(GL_DEPTH_TEST);
    gr_zbuffering = 0;
    gr_zbuffering_mode = 0;
    gr_global_zbuffering = 0;
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glDepthRange(0.0, 1.0);
    // Rows are packed without padding. A row of three 16-bit pixels takes 6 bytes, where the GL
    // default alignment of 4 would step by 8 and skew the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFlush();

    const color *clear = &gr_screen.current_clear_color;
    // Colour bytes become fractions, so 51 turns into 0.2.
    glClearColor(clear->red / 255.0f, clear->green / 255.0f, clear->blue / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    bm_select_screen_format();
    // Raised over the first flip and lowered after it; as a count, it returns to whatever value it
    // had before.
    mouse_hidden++;

    gr_opengl_reset_clip();

    // Clearing on both sides of the flip leaves both buffers blank, so no old memory contents show
    // up.
    gr_opengl_clear();
    gr_opengl_flip();
    gr_opengl_clear();
    mouse_hidden--;

    Bm_dxt_supported = opengl_extension_enabled(OGL_EXT_TEXTURE_COMPRESSION_S3TC);
    Bm_compressed_upload_supported = opengl_extension_enabled(OGL_ARB_TEXTURE_COMPRESSION);
    // Vertex buffers need the extension and can be ruled out by either of two command-line
    // switches.
    if (opengl_extension_enabled(OGL_ARB_VERTEX_BUFFER_OBJECT) && !Cmdline_nohtl && !Cmdline_novbo) {
        use_vbo = 1;
    }
    use_pbo = opengl_extension_enabled(OGL_ARB_PIXEL_BUFFER_OBJECT);
    opengl_fog_method = opengl_extension_enabled(OGL_EXT_FOG_COORD) ? OGL_FOG_COORDINATES : OGL_FOG_STANDARD;
    if (!opengl_extension_enabled(OGL_ARB_TEXTURE_CUBE_MAP)) {
        Cmdline_env = 0;
    }

    GLint value = 0;
    glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &value);
    GL_max_elements_vertices = value;
    // Reset so that a failing second query gives 0 instead of repeating the vertex limit.
    value = 0;
    glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &value);
    GL_max_elements_indices = value;

    opengl_set_texture_state_callback(opengl_set_texture_state);
    opengl_light_init();
    glDisable(GL_LIGHTING);
    // No bitmap is selected yet; a handle from an earlier window must not carry over.
    gr_screen.current_bitmap = -1;
    // Matches gr_opengl_flip, which draws the bars under the same switch.
    if (Cmdline_timerbar) {
        opengl_profile_set_callback(opengl_profile_draw_bar);
    }
}

// ---------------------------------------------------------------------------
// Console commands

CONSOLE_COMMAND(ogl_minimize, "Minimizes opengl")
{
    if (gr_screen.mode != GR_OPENGL) {
        console_printf("Command only available in OpenGL mode.\n");
        return;
    }
    if (console_process) {
        console_get_arg(CONSOLE_ARG_TRUE | CONSOLE_ARG_FALSE | CONSOLE_ARG_NONE);
        // Only a true argument minimises. False or no argument changes nothing, and neither does
        // true for a game in a window.
        if (console_arg_type & CONSOLE_ARG_TRUE) {
            os_mutex_lock();
            opengl_minimise();
            os_mutex_unlock();
        }
    }
    if (console_help) {
        console_printf("If set to true then the OpenGL window will minimize.\n");
    }
}

// Remembers the value last set by the command, for its status line. It stays 1.0 until the command
// is used.
static float GL_console_anisotropy = 1.0f;

CONSOLE_COMMAND(ogl_anisotropy, "toggles anisotropic filtering")
{
    if (gr_screen.mode != GR_OPENGL) {
        console_printf("Can only set anisotropic filter in OpenGL mode.\n");
        return;
    }
    if (console_process) {
        if (!opengl_extension_enabled(OGL_EXT_TEXTURE_FILTER_ANISOTROPIC)) {
            console_printf("Error: Anisotropic filter is not settable!\n");
            return;
        }
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_INT | CONSOLE_ARG_NONE);
        // Without an argument the level goes back to the default, which is requested by passing 0.
        if (console_arg_type & CONSOLE_ARG_NONE) {
            GL_console_anisotropy = 0.0f;
            opengl_set_anisotropy(0.0f);
            console_printf("Anisotropic filter value reset to default level.\n");
        } else {
            GL_console_anisotropy = console_arg_float;
            opengl_set_anisotropy(console_arg_float);
        }
    }
    if (console_status) {
        console_printf("Current anisotropic filter value is %f\n", GL_console_anisotropy);
    }
    if (console_help) {
        console_printf("Sets OpenGL anisotropic filtering level.\n");
        // The upper limit is asked for at run time, since it depends on the driver.
        console_printf("Valid values are 1.0 to %f.\n", opengl_get_max_anisotropy());
    }
}

/*
 * Gives the engine a renderer table it can call through on a machine that shows nothing, so
 * callers need no separate path for that case. gr_stub_init is the entry point: it fixes the
 * resolution, sets the colour channels and points the slots of gr_screen at the static functions
 * above it. Slots that must answer return a constant, and pointer arguments of the empty ones are
 * never followed. Header reads and bitmap locks do real work: the first go to the PCX, TGA, JPEG
 * and DDS readers, the second to bm_lock_by_plan. No state is kept here; the results land in
 * gr_screen, the two pixel formats and the caller's variables.
 */
#include "graphics/grstub.h"

#include "bmpman/bmpman.h"
#include "ddsutils/ddsutils.h"
#include "graphics/2d.h"
#include "jpgutils/jpgutils.h"
#include "pcxutils/pcxutils.h"
#include "tgautils/tgautils.h"

// The operations that do nothing. Parameters are unnamed: the empty renderer
// looks at none of them.

static void gr_stub_start_display_list()
{
    // Recording never begins, so the flag is cleared rather than set. Code that tests it goes on
    // as if it were drawing directly.
    gr_screen.recording_display_list = false;
}

static int gr_stub_end_display_list()
{
    // There is no list to name. The call slot below ignores its argument, so handing this -1 back
    // to it does nothing.
    return -1;
}

static void gr_stub_call_display_list(int) {}
static void gr_stub_flip() {}
static void gr_stub_none() {}
static void gr_stub_set_palette(const ubyte *, int) {}
static void gr_stub_flash(int, int, int) {}
static void gr_stub_flash_alpha(int, int, int, int) {}
static void gr_stub_set_clip(int, int, int, int, bool) {}
static void gr_stub_reset_clip() {}
static void gr_stub_set_bitmap(int, int, int, float) {}
static void gr_stub_clear() {}
static void gr_stub_bitmap_section(int, int, int, int, int, int, bool) {}
static void gr_stub_alpha_bitmap(int, int, bool, bool) {}
static void gr_stub_alpha_bitmap_section(int, int, int, int, int, int, bool, bool) {}
static void gr_stub_string(int, int, const char *, bool) {}
static void gr_stub_gradient_line(int, int, int, int, bool) {}
static void gr_stub_circle(int, int, int, bool) {}
static void gr_stub_curve(int, int, int, int) {}
static void gr_stub_line(int, int, int, int, bool) {}
static void gr_stub_vertex_line(const vertex *, const vertex *) {}
static void gr_stub_pixel(int, int, bool) {}
static void gr_stub_stretch_bitmap(const vertex *, const vertex *) {}
static void gr_stub_textured_polygon(int, vertex **, int) {}
static void gr_stub_screenshot(const char *) {}

static int gr_stub_zbuffer_get()
{
    return 0;
}

static int gr_stub_zbuffer_set(int)
{
    // The requested mode is dropped and 0 comes back whatever was asked. A caller that keeps the
    // returned mode and sets it again later therefore passes 0, which is ignored in the same way.
    return 0;
}

static void gr_stub_zbuffer_clear(bool) {}

static int gr_stub_save_screen()
{
    // The OpenGL renderer reports a failed save with -1, so 1 reads as a saved screen. The restore
    // and free slots ignore the handle, and any number of saves succeed without a free between
    // them.
    return 1;
}

static void gr_stub_restore_screen(int) {}
static void gr_stub_free_screen(int) {}
static void gr_stub_frame_dump_start(int, int) {}
static void gr_stub_frame_dump() {}
static void gr_stub_frame_dump_stop() {}
static void gr_stub_set_gamma(float) {}

static int gr_stub_lock_screen()
{
    return 1;
}

static void gr_stub_unlock_screen() {}
static void gr_stub_read_region(int, int, int, ubyte *) {}
static void gr_stub_set_fog(int, int, int, int, float, float) {}
static void gr_stub_set_cull(bool) {}
static void gr_stub_cross_fade(int, int, int, int, int, int, float) {}
static void gr_stub_set_filter(bool) {}

static bool gr_stub_set_texture(int, int, float *, float *, int, int, int)
{
    // The two float pointers are not written. After false the caller must not read texture scales
    // from them.
    return false;
}

static bool gr_stub_preload_texture(int, bool)
{
    return false;
}

static void gr_stub_set_clear_color(int, int, int) {}
static void gr_stub_bm_free_data(int) {}
static void gr_stub_bm_created(int) {}
static void gr_stub_bm_slot_init(int) {}
static void gr_stub_bm_page_in_start() {}

static bool gr_stub_bm_make_render_target(int, int *, int *, ubyte *, int *, int)
{
    // False means that no target was made. The size, flag and count pointers stay untouched, so
    // whatever the caller put there before the call is still there.
    return false;
}

static bool gr_stub_bm_set_render_target(int, int)
{
    return false;
}

static void gr_stub_translate_texture_matrix(int, const vec3d *) {}
static void gr_stub_push_texture_matrix(int) {}
static void gr_stub_pop_texture_matrix(int) {}
static void gr_stub_set_texture_addressing(int) {}

static int gr_stub_make_vertex_buffer(mesh_list *, int)
{
    // The mesh list is not read. Every mesh gets the same number 0, which is fine only because the
    // destroy, set and render slots below look at no buffer number.
    return 0;
}

static void gr_stub_destroy_vertex_buffer(int) {}
static void gr_stub_set_vertex_buffer(int) {}
static void gr_stub_render_vertex_buffer(int, int, const ushort *, int) {}
static void gr_stub_set_projection(float, float, float, float) {}
static void gr_stub_end_projection() {}
static void gr_stub_set_view(const vec3d *, const matrix *) {}
static void gr_stub_end_view() {}
static void gr_stub_push_scale(const vec3d *) {}
static void gr_stub_pop_scale() {}
static void gr_stub_start_instance(const vec3d *, const matrix *) {}
static void gr_stub_start_instance_angles(const vec3d *, const angles *) {}
static void gr_stub_end_instance() {}

static int gr_stub_make_light(const light *, int, int)
{
    // Lights share the number 0 too; nothing here stores them, so there is no list that could fill
    // up and nothing to release on reset.
    return 0;
}

static void gr_stub_add_light(const light *) {}
static void gr_stub_reset_lights() {}
static void gr_stub_set_ambient_light(int, int, int) {}
static void gr_stub_set_lighting(bool, bool) {}
static void gr_stub_center_alpha(int) {}
static void gr_stub_start_clip_plane() {}
static void gr_stub_end_clip_plane() {}
static void gr_stub_model_drawing(bool) {}
static void gr_stub_set_fill_mode(int) {}
static void gr_stub_set_texture_panning(float, float, bool) {}
static void gr_stub_line_3d(const vec3d *, const vec3d *) {}
static void gr_stub_sphere(float) {}
// Nothing to draw a movie on: it still runs its timing and sound, unscaled.
static bool gr_stub_movie_begin(int, int, int, gr_movie_texture *texture)
{
    // The texture record is optional. When given it is zeroed, so the caller does not go on with
    // leftover values from an earlier movie.
    if (texture) {
        *texture = {0, 0, 0};
    }
    return true;
}
static bool gr_stub_movie_scale(float, float)
{
    // False tells the caller that no scaling is in force. The draw slot would ignore the scale
    // factors in any case.
    return false;
}
static void gr_stub_movie_draw(const void *, int, int, int, int, int, int, int, float, float) {}
static void gr_stub_movie_end() {}

// The bitmap type of each DDS compression code; -1 for a code the engine
// cannot use.
static int gr_stub_dds_bitmap_type(int code)
{
    // The codes come from the DDS header reader and the types belong to the bitmap manager, so the
    // two sets of numbers have to be matched by name here. A new DDS format needs a case in this
    // switch, or gr_stub_read_header treats it as fatal.
    switch (code) {
    case DDS_UNCOMPRESSED:
        return BM_TYPE_DDS;
    case DDS_DXT1:
        return BM_TYPE_DXT1;
    case DDS_DXT3:
        return BM_TYPE_DXT3;
    case DDS_DXT5:
        return BM_TYPE_DXT5;
    case DDS_CUBEMAP_UNCOMPRESSED:
        return BM_TYPE_CUBEMAP_DDS;
    case DDS_CUBEMAP_DXT1:
        return BM_TYPE_CUBEMAP_DXT1;
    case DDS_CUBEMAP_DXT3:
        return BM_TYPE_CUBEMAP_DXT3;
    case DDS_CUBEMAP_DXT5:
        return BM_TYPE_CUBEMAP_DXT5;
    default:
        return -1;
    }
}

int gr_stub_read_header(int kind, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                        ubyte *c_type, int *mipmap_count, int *size)
{
    (void)slot;
    // The readers answer 0 for success and their other codes are folded into -1, so a caller can
    // tell failure but not its cause. The compression type, mipmap count and data size are handled
    // by the DDS case alone; for the other kinds they keep the caller's values.
    switch (kind) {
    case BM_TYPE_PCX:
        return (pcx_read_header(filename, file, w, h, bpp, nullptr) == 0) ? 0 : -1;
    case BM_TYPE_TGA:
        return (tga_read_header(filename, file, w, h, bpp) == 0) ? 0 : -1;
    case BM_TYPE_JPG:
        return (jpg_read_header(filename, file, w, h, bpp) == 0) ? 0 : -1;
    case BM_TYPE_DDS: {
        int code = 0;
        if (dds_read_header(filename, file, w, h, bpp, &code, mipmap_count, size, nullptr) != 0) {
            return -1;
        }
        const int type = gr_stub_dds_bitmap_type(code);
        // This must come before the narrowing to ubyte below: a type of -1 stored there would turn
        // into 255 and pass for a real type.
        if (type < 0) {
            Error("bad DDS file compression.  Not using DXT1,3,5 %s", filename);
        }
        // A null c_type is allowed and only skips the store. The mipmap count and size pointers
        // get no such test here; they go to the DDS reader as they came.
        if (c_type) {
            *c_type = (ubyte)type;
        }
        return 0;
    }
    default:
        return -1;
    }
}

int gr_stub_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags)
{
    (void)bpp;
    // Nothing is shown: 8 bits, except the compressed and JPEG files, which
    // are read at the depth they have.
    const ubyte file_bpp = entry->bm.true_bpp;
    // The caller's wanted depth has no influence on the plan. An image whose file has 24 bits is
    // locked at 8 as a palette or TGA image, but at 24 as a JPEG, because the last two depths are
    // taken from true_bpp. The entry must not be null, as it is read before anything is tested.
    const bm_lock_plan plan = {8, 8, 8, 8, file_bpp, file_bpp, nullptr};
    // The loading itself, the flags and the return value are left to the bitmap manager; this
    // function only decides the depths.
    return bm_lock_by_plan(entry, handle, slot, flags, plan);
}

// 8-8-8 red, green and blue channels; the alpha channel stays as it was.
static void gr_stub_set_rgb_channels(bm_pixel_format *format)
{
    // The second number is the shift and the last the mask it leads to: 0xFF shifted by 16 gives
    // 0xFF0000. Red 0x12, green 0x34 and blue 0x56 so pack into 0x123456. Shift and mask have to
    // be changed together.
    format->red = {8, 16, 1, 0xFF0000};
    format->green = {8, 8, 1, 0xFF00};
    format->blue = {8, 0, 1, 0xFF};
}

void gr_stub_init()
{
    // The width and height are written only when the resolution changes. If it is GR_640 already,
    // max_w and max_h keep the values they had.
    if (gr_screen.res != GR_640) {
        gr_screen.res = GR_640;
        gr_screen.max_w = 640;
        gr_screen.max_h = 480;
    }

    // Both formats get the same layout, so a pixel packed for the screen has its colours in the
    // same bits as one packed for a texture.
    gr_stub_set_rgb_channels(&Screen_pixel_format);
    gr_stub_set_rgb_channels(&Texture_pixel_format);

    // The assignments run in slot order, which makes a gap easy to spot. A slot that is not
    // assigned keeps whatever it held before this call. The unused "none" slots get a callable
    // function as well, so calling one does not go through a null pointer.
    gr_screen.gf_start_display_list = gr_stub_start_display_list;
    gr_screen.gf_end_display_list = gr_stub_end_display_list;
    gr_screen.gf_call_display_list = gr_stub_call_display_list;
    gr_screen.gf_flip = gr_stub_flip;
    gr_screen.gf_none_4 = gr_stub_none;
    gr_screen.gf_set_palette = gr_stub_set_palette;
    gr_screen.gf_none_6 = gr_stub_none;
    gr_screen.gf_none_7 = gr_stub_none;
    gr_screen.gf_flash = gr_stub_flash;
    gr_screen.gf_flash_alpha = gr_stub_flash_alpha;
    gr_screen.gf_set_clip = gr_stub_set_clip;
    gr_screen.gf_reset_clip = gr_stub_reset_clip;
    gr_screen.gf_set_bitmap = gr_stub_set_bitmap;
    gr_screen.gf_clear = gr_stub_clear;
    gr_screen.gf_bitmap_section = gr_stub_bitmap_section;
    gr_screen.gf_alpha_bitmap = gr_stub_alpha_bitmap;
    gr_screen.gf_alpha_bitmap_section = gr_stub_alpha_bitmap_section;
    gr_screen.gf_string = gr_stub_string;
    gr_screen.gf_gradient_line = gr_stub_gradient_line;
    gr_screen.gf_circle = gr_stub_circle;
    gr_screen.gf_curve = gr_stub_curve;
    gr_screen.gf_line = gr_stub_line;
    gr_screen.gf_vertex_line = gr_stub_vertex_line;
    gr_screen.gf_pixel = gr_stub_pixel;
    gr_screen.gf_stretch_bitmap = gr_stub_stretch_bitmap;
    gr_screen.gf_textured_polygon = gr_stub_textured_polygon;
    gr_screen.gf_screenshot = gr_stub_screenshot;
    gr_screen.gf_zbuffer_get = gr_stub_zbuffer_get;
    gr_screen.gf_zbuffer_set = gr_stub_zbuffer_set;
    gr_screen.gf_zbuffer_clear = gr_stub_zbuffer_clear;
    gr_screen.gf_save_screen = gr_stub_save_screen;
    gr_screen.gf_restore_screen = gr_stub_restore_screen;
    gr_screen.gf_free_screen = gr_stub_free_screen;
    gr_screen.gf_frame_dump_start = gr_stub_frame_dump_start;
    gr_screen.gf_frame_dump = gr_stub_frame_dump;
    gr_screen.gf_frame_dump_stop = gr_stub_frame_dump_stop;
    gr_screen.gf_set_gamma = gr_stub_set_gamma;
    gr_screen.gf_lock = gr_stub_lock_screen;
    gr_screen.gf_unlock = gr_stub_unlock_screen;
    gr_screen.gf_read_region = gr_stub_read_region;
    gr_screen.gf_set_fog = gr_stub_set_fog;
    gr_screen.gf_none_44 = gr_stub_none;
    gr_screen.gf_set_cull = gr_stub_set_cull;
    gr_screen.gf_cross_fade = gr_stub_cross_fade;
    gr_screen.gf_set_filter = gr_stub_set_filter;
    gr_screen.gf_set_texture = gr_stub_set_texture;
    gr_screen.gf_preload_texture = gr_stub_preload_texture;
    gr_screen.gf_set_clear_color = gr_stub_set_clear_color;
    gr_screen.gf_bm_free_data = gr_stub_bm_free_data;
    gr_screen.gf_bm_created = gr_stub_bm_created;
    // This slot and the lock slot below hold the functions declared in the header, since bitmaps
    // must load even when they are never drawn.
    gr_screen.gf_bm_read_header = gr_stub_read_header;
    gr_screen.gf_bm_slot_init = gr_stub_bm_slot_init;
    gr_screen.gf_bm_page_in_start = gr_stub_bm_page_in_start;
    gr_screen.gf_bm_lock = gr_stub_lock;
    gr_screen.gf_bm_make_render_target = gr_stub_bm_make_render_target;
    gr_screen.gf_bm_set_render_target = gr_stub_bm_set_render_target;
    gr_screen.gf_translate_texture_matrix = gr_stub_translate_texture_matrix;
    gr_screen.gf_push_texture_matrix = gr_stub_push_texture_matrix;
    gr_screen.gf_pop_texture_matrix = gr_stub_pop_texture_matrix;
    gr_screen.gf_set_texture_addressing = gr_stub_set_texture_addressing;
    gr_screen.gf_make_vertex_buffer = gr_stub_make_vertex_buffer;
    gr_screen.gf_destroy_vertex_buffer = gr_stub_destroy_vertex_buffer;
    gr_screen.gf_set_vertex_buffer = gr_stub_set_vertex_buffer;
    gr_screen.gf_render_vertex_buffer = gr_stub_render_vertex_buffer;
    gr_screen.gf_set_projection = gr_stub_set_projection;
    gr_screen.gf_end_projection = gr_stub_end_projection;
    gr_screen.gf_set_view = gr_stub_set_view;
    gr_screen.gf_end_view = gr_stub_end_view;
    gr_screen.gf_push_scale = gr_stub_push_scale;
    gr_screen.gf_pop_scale = gr_stub_pop_scale;
    gr_screen.gf_start_instance = gr_stub_start_instance;
    gr_screen.gf_start_instance_angles = gr_stub_start_instance_angles;
    gr_screen.gf_end_instance = gr_stub_end_instance;
    gr_screen.gf_make_light = gr_stub_make_light;
    gr_screen.gf_none_79 = gr_stub_none;
    gr_screen.gf_none_80 = gr_stub_none;
    gr_screen.gf_add_light = gr_stub_add_light;
    gr_screen.gf_reset_lights = gr_stub_reset_lights;
    gr_screen.gf_set_ambient_light = gr_stub_set_ambient_light;
    gr_screen.gf_set_lighting = gr_stub_set_lighting;
    gr_screen.gf_center_alpha = gr_stub_center_alpha;
    gr_screen.gf_start_clip_plane = gr_stub_start_clip_plane;
    gr_screen.gf_end_clip_plane = gr_stub_end_clip_plane;
    gr_screen.gf_model_drawing = gr_stub_model_drawing;
    gr_screen.gf_none_89 = gr_stub_none;
    gr_screen.gf_set_fill_mode = gr_stub_set_fill_mode;
    gr_screen.gf_set_texture_panning = gr_stub_set_texture_panning;
    gr_screen.gf_none_92 = gr_stub_none;
    gr_screen.gf_line_3d = gr_stub_line_3d;
    gr_screen.gf_sphere = gr_stub_sphere;
    gr_screen.gf_movie_begin = gr_stub_movie_begin;
    gr_screen.gf_movie_scale = gr_stub_movie_scale;
    gr_screen.gf_movie_draw = gr_stub_movie_draw;
    gr_screen.gf_movie_end = gr_stub_movie_end;
}

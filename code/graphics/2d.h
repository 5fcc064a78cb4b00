/*
 * The screen record and the renderer-independent 2-D drawing layer.
 *
 * All drawing reaches the renderer through the table of operations in
 * gr_screen; only the renderers (OpenGL, empty) fill it, in the fixed slot
 * order below. Before gr_init every slot is null and gr_inited is 0.
 *
 * Invariants callers rely on:
 * - Interface coordinates are given in the base resolution of gr_screen.res
 *   (640 x 480 or 1024 x 768) and scaled to the screen only when
 *   rendering_base_res is not -1 or a render target is in use; integer
 *   scaling forms 64-bit products and truncates toward zero.
 * - A color record is prepared once (gr_init_color, gr_init_alphacolor) and
 *   made current with gr_set_color_record, which refills it first when its
 *   screen_sig no longer matches gr_screen.signature. Every fill stamps
 *   GR_COLOR_MAGIC.
 * - Only the main thread draws and touches gr_screen.
 */
#ifndef GRAPHICS_2D_H
#define GRAPHICS_2D_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "render/3d.h"

struct light;
struct bitmap_entry;
struct cfile;

// Renderer modes.
#define GR_STUB 100
#define GR_OPENGL 104

// Base resolutions (gr_screen.res).
#define GR_640 0
#define GR_1024 1

// Stamped into every filled color record.
#define GR_COLOR_MAGIC 0xAC01

// Alpha-colour blend types (color.ac_type).
#define AC_TYPE_NONE 0
#define AC_TYPE_HALF 1
#define AC_TYPE_BLEND 2

// Blend modes of gf_set_bitmap: the bitmap's alpha blends it over the scene
// (filter) or it is drawn as it is (none); one plain bitblt mode.
#define GR_ALPHABLEND_NONE 0
#define GR_ALPHABLEND_FILTER 1
#define GR_BITBLT_MODE_NORMAL 0

// A prepared colour.
struct color {
    int screen_sig;  // gr_screen.signature when filled
    ubyte red, green, blue, alpha;
    ubyte ac_type;      // blend type of an alpha colour, 0 when opaque
    int is_alphacolor;  // 1 alpha colour, 0 opaque
    ubyte raw8;         // not written by the fills, not read
    int raw_index;      // -1 after every fill, not read
    int magic;          // GR_COLOR_MAGIC
};

// A tint for tinted rectangles: components used in the range 0..255. The
// lookup bytes travel with the record; this layer neither fills nor reads them.
struct tint {
    int screen_sig;
    float red, green, blue, alpha;
    ubyte lookup[256];
};

// A growable vertex list with one normal per vertex, from which models and
// the starfield build vertex buffers.
struct mesh_list {
    int n_prim;               // kept by the user of the list
    int n_verts;              // vertices in use
    vertex *vert;             // owned
    vec3d *norm;              // owned, parallel to vert
    int currently_allocated;  // capacity of both arrays
};

#define GR_NUM_SLOTS 99

// Pixel layouts of a movie picture: 3-byte blue-green-red rows, or 16-bit
// 1-5-5-5 pixels (alpha in bit 15) in blue-green-red-alpha order.
#define MOVIE_PIXELS_BGR24 0
#define MOVIE_PIXELS_BGRA5551 1

// The texture a renderer made for a movie picture: its size (0 when the
// renderer holds none) and whether it is a rectangle texture, whose
// coordinates count pixels.
struct gr_movie_texture {
    int tex_w, tex_h;
    int rectangle;
};

// The renderer's operations, one slot each in a fixed order; only a renderer
// (OpenGL or the empty one) fills them, all of them, in gr_init. Coordinates
// of the 2-D operations are integers in screen pixels, or in the base
// resolution when their resize flag is set and scaling is on
// (rendering_base_res not -1, or a render target in use). "Current" means
// what the screen record holds: colour, bitmap and blend modes, font.
//
// Slots kept only for the table's order: 4, 6, 7, 44, 79, 80, 89 and 92 hold
// a function that does nothing and nothing calls; 25, 28, 29, 67 and 68 are
// never filled and must never be called. Slots 0 to 2, 36 to 38, 40, 41 and
// 78 work but have no caller in the game.
struct gr_operations {
    /* 0 */ void (*gf_start_display_list)();  // start recording; sets recording_display_list
    /* 1 */ int (*gf_end_display_list)();     // list id, -1 when none was recorded
    /* 2 */ void (*gf_call_display_list)(int list_id);  // a negative id does nothing
    /* 3 */ void (*gf_flip)();  // show the finished frame (OpenGL draws the mouse cursor first)
    /* 4 */ void (*gf_none_4)();
    /* 5 */ void (*gf_set_palette)(const ubyte *palette, int restrict_upper);  // 768 bytes; OpenGL ignores it
    /* 6 */ void (*gf_none_6)();
    /* 7 */ void (*gf_none_7)();
    /* 8 */ void (*gf_flash)(int r, int g, int b);  // full-screen additive flash, 0..255; all 0 draws nothing
    /* 9 */ void (*gf_flash_alpha)(int r, int g, int b, int a);  // the same, blended by a
    /* 10 */ void (*gf_set_clip)(int x, int y, int w, int h, bool resize);  // see the clip contract below
    /* 11 */ void (*gf_reset_clip)();  // clip window = the whole surface
    /* 12 */ void (*gf_set_bitmap)(int handle, int alphablend_mode, int bitblt_mode, float alpha);  // records them
    /* 13 */ void (*gf_clear)();  // fills the surface with current_clear_color
    // The w x h part of the current bitmap starting at (sx, sy), drawn at (x, y).
    /* 14 */ void (*gf_bitmap_section)(int x, int y, int w, int h, int sx, int sy, bool resize);
    // The current alpha-only bitmap at (x, y) in the current colour; mirror flips it left to right.
    /* 15 */ void (*gf_alpha_bitmap)(int x, int y, bool resize, bool mirror);
    /* 16 */ void (*gf_alpha_bitmap_section)(int x, int y, int w, int h, int sx, int sy, bool resize, bool mirror);
    /* 17 */ void (*gf_string)(int x, int y, const char *text, bool resize);  // current font and colour
    // From the current colour to transparent; an opaque colour draws a plain line.
    /* 18 */ void (*gf_gradient_line)(int x1, int y1, int x2, int y2, bool resize);
    /* 19 */ void (*gf_circle)(int x, int y, int diameter, bool resize);  // outline in the current colour
    /* 20 */ void (*gf_curve)(int x, int y, int radius, int corner);  // quarter arc; corner 0..3 picks it
    /* 21 */ void (*gf_line)(int x1, int y1, int x2, int y2, bool resize);  // current colour
    /* 22 */ void (*gf_vertex_line)(const vertex *a, const vertex *b);  // between two projected vertices
    /* 23 */ void (*gf_pixel)(int x, int y, bool resize);  // one pixel in the current colour
    /* 24 */ void (*gf_stretch_bitmap)(const vertex *a, const vertex *b);  // current bitmap between two corners
    /* 25 */ void (*gf_empty_25)();
    // A polygon of count projected vertices with the current bitmap; flags are TMAP_FLAG_*.
    /* 26 */ void (*gf_textured_polygon)(int count, vertex **list, int tmap_flags);
    /* 27 */ void (*gf_screenshot)(const char *name);  // writes name.tga into the screenshots folder
    /* 28 */ void (*gf_empty_28)();
    /* 29 */ void (*gf_empty_29)();
    /* 30 */ int (*gf_zbuffer_get)();          // current depth mode, 0 off
    /* 31 */ int (*gf_zbuffer_set)(int mode);  // 0 off, other on (3 read and write); returns the previous mode
    /* 32 */ void (*gf_zbuffer_clear)(bool on);  // on: depth mode 3 and cleared; off: depth off
    /* 33 */ int (*gf_save_screen)();           // id of the one saved copy, -1 on failure
    /* 34 */ void (*gf_restore_screen)(int id);  // draws the copy back; clears the screen without one
    /* 35 */ void (*gf_free_screen)(int id);     // drops the copy
    /* 36 */ void (*gf_frame_dump_start)(int first_frame, int frames_per_write);  // frames to files
    /* 37 */ void (*gf_frame_dump)();       // counts one dumped frame
    /* 38 */ void (*gf_frame_dump_stop)();
    /* 39 */ void (*gf_set_gamma)(float gamma);
    /* 40 */ int (*gf_lock)();     // answers 1
    /* 41 */ void (*gf_unlock)();  // does nothing
    // The top-left w x h pixels of the drawing buffer, 16 (1-5-5-5) or 32 bits a pixel by
    // bits_per_pixel; OpenGL ignores front.
    /* 42 */ void (*gf_read_region)(int front, int w, int h, ubyte *buffer);
    // Mode 0 turns fog off; any other mode turns it on with the colour and distances and
    // records mode and colour in current_fog_mode and current_fog_color.
    /* 43 */ void (*gf_set_fog)(int mode, int r, int g, int b, float fog_near, float fog_far);
    /* 44 */ void (*gf_none_44)();
    /* 45 */ void (*gf_set_cull)(bool on);  // back-face culling
    // bitmap1 at (x1, y1) with alpha 1 - pct and bitmap2 at (x2, y2) with alpha pct, from the base resolution.
    /* 46 */ void (*gf_cross_fade)(int bitmap1, int bitmap2, int x1, int y1, int x2, int y2, float pct);
    /* 47 */ void (*gf_set_filter)(bool on);  // around some 2-D polygons; OpenGL ignores it
    // Makes a bitmap (TCACHE_TYPE_* kind) the texture of stage, writing the u and v scales
    // its picture needs inside the texture; false when it cannot (bad handle, no cache).
    // The fifth and sixth arguments are kept for the callers and ignored.
    /* 48 */ bool (*gf_set_texture)(int handle, int bitmap_kind, float *u_scale, float *v_scale, int ignored,
                                    int force, int stage);
    // Uploads a bitmap ahead of use during page-in; false tells the bitmap manager to stop preloading.
    /* 49 */ bool (*gf_preload_texture)(int handle, bool alpha_only);
    /* 50 */ void (*gf_set_clear_color)(int r, int g, int b);  // opaque current_clear_color
    // The bitmap manager's calls into the renderer (slot is a bitmap table slot).
    /* 51 */ void (*gf_bm_free_data)(int slot);  // frees its textures (and a render target's frame buffer)
    /* 52 */ void (*gf_bm_created)(int slot);    // bm_create filled the slot; nothing to do in either renderer
    // Reads an image file's header (kind BM_TYPE_*; file may be null: opened by name); 0, or -1 on failure.
    /* 53 */ int (*gf_bm_read_header)(int kind, int slot, const char *filename, cfile *file, int *w, int *h,
                                      int *bpp, ubyte *c_type, int *mipmap_count, int *size);
    /* 54 */ void (*gf_bm_slot_init)(int slot);  // per-slot set-up; nothing to do in either renderer
    /* 55 */ void (*gf_bm_page_in_start)();      // the renderer's share of a page-in start
    // Produces the slot's pixel data at bpp with the lock flags; 0, or -1 on failure.
    /* 56 */ int (*gf_bm_lock)(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags);
    // Makes the renderer's side of a render target; may change w and h; false when it cannot.
    /* 57 */ bool (*gf_bm_make_render_target)(int slot, int *w, int *h, ubyte *bpp, int *mipmap_count, int flags);
    // Draws into the target's face from now on, or into the screen again with slot -1; false on failure.
    /* 58 */ bool (*gf_bm_set_render_target)(int slot, int face);
    // Texture matrices per texture unit; units the hardware lacks are ignored.
    /* 59 */ void (*gf_translate_texture_matrix)(int unit, const vec3d *delta);
    /* 60 */ void (*gf_push_texture_matrix)(int unit);
    /* 61 */ void (*gf_pop_texture_matrix)(int unit);
    /* 62 */ void (*gf_set_texture_addressing)(int mode);  // 1 wrap, 2 mirrored (else wrap), 3 clamp to edge
    /* 63 */ int (*gf_make_vertex_buffer)(mesh_list *list, int flags);  // buffer index, -1 on failure
    /* 64 */ void (*gf_destroy_vertex_buffer)(int index);
    /* 65 */ void (*gf_set_vertex_buffer)(int index);  // for the next draws; an invalid index selects none
    // Triangles of the selected buffer, with the current texture and lights.
    /* 66 */ void (*gf_render_vertex_buffer)(int start, int triangle_count, const ushort *index_list, int flags);
    /* 67 */ void (*gf_empty_67)();
    /* 68 */ void (*gf_empty_68)();
    // The 3-D transforms: each set or start has its end, in reverse order.
    /* 69 */ void (*gf_set_projection)(float fov, float aspect, float z_near, float z_far);  // over the clip window
    /* 70 */ void (*gf_end_projection)();  // back to 2-D over the whole screen
    /* 71 */ void (*gf_set_view)(const vec3d *eye_position, const matrix *eye_orient);
    /* 72 */ void (*gf_end_view)();
    /* 73 */ void (*gf_push_scale)(const vec3d *scale);
    /* 74 */ void (*gf_pop_scale)();
    // An object's frame onto the model transform; null position or orientation mean none.
    /* 75 */ void (*gf_start_instance)(const vec3d *position, const matrix *orient);
    /* 76 */ void (*gf_start_instance_angles)(const vec3d *position, const angles *orient);
    /* 77 */ void (*gf_end_instance)();
    /* 78 */ int (*gf_make_light)(const light *l, int index, int priority);  // answers index
    /* 79 */ void (*gf_none_79)();
    /* 80 */ void (*gf_none_80)();
    /* 81 */ void (*gf_add_light)(const light *l);  // at most 256 until reset; later ones are ignored
    /* 82 */ void (*gf_reset_lights)();             // empties the list, every light off
    /* 83 */ void (*gf_set_ambient_light)(int r, int g, int b);  // 0..255
    /* 84 */ void (*gf_set_lighting)(bool set, bool state);      // lighting on or off for the next draws
    /* 85 */ void (*gf_center_alpha)(int mode);  // the next vertex-buffer draw's centre-alpha mode
    /* 86 */ void (*gf_start_clip_plane)();  // the user clip plane the 3-D code set, on
    /* 87 */ void (*gf_end_clip_plane)();
    /* 88 */ void (*gf_model_drawing)(bool on);  // around each model; OpenGL ignores it
    /* 89 */ void (*gf_none_89)();
    /* 90 */ void (*gf_set_fill_mode)(int mode);  // 1 wireframe, otherwise filled
    // With enable, pushes the texture matrix and moves it by (u, v); without, pops it.
    /* 91 */ void (*gf_set_texture_panning)(float u, float v, bool enable);
    /* 92 */ void (*gf_none_92)();
    /* 93 */ void (*gf_line_3d)(const vec3d *a, const vec3d *b);  // current colour
    /* 94 */ void (*gf_sphere)(float radius);  // at the current instance's origin (debug drawing)
    // Full-screen movies, one at a time: a texture for a w x h picture of
    // MOVIE_PIXELS_* pixels, drawn as one quad in screen coordinates.
    // False from begin when the renderer has nothing to draw on (the movie
    // still keeps its timing and sound); *texture describes the texture
    // made (all 0 when none). Scale returns whether the picture is
    // now drawn scaled by (s, s, z_scale). End undoes begin and scale.
    /* 95 */ bool (*gf_movie_begin)(int w, int h, int pixels, gr_movie_texture *texture);
    /* 96 */ bool (*gf_movie_scale)(float s, float z_scale);
    // Replaces the picture with rows of row_pixels pixels (at least w) and
    // draws it over the screen rectangle given.
    /* 97 */ void (*gf_movie_draw)(const void *data, int w, int h, int row_pixels, int left, int top, int right,
                                   int bottom, float u, float v);
    /* 98 */ void (*gf_movie_end)();
};

// The screen record: the renderer's operations (above) and the state of the
// screen they draw on.
struct screen_info : gr_operations {
    int signature;  // palette signature; colour and tint records compare theirs with it
    int max_w, max_h;
    int max_w_unscaled, max_h_unscaled;
    int save_max_w, save_max_h;
    int res;   // GR_640 or GR_1024
    int mode;  // GR_STUB or GR_OPENGL
    float aspect;
    float clip_aspect;
    int bits_per_pixel;
    int bytes_per_pixel;
    int offset_x, offset_y;
    int offset_x_unscaled, offset_y_unscaled;
    int clip_width, clip_height;
    int clip_width_unscaled, clip_height_unscaled;
    float fog_near, fog_far;
    int clip_left, clip_right, clip_top, clip_bottom;
    int clip_left_unscaled, clip_right_unscaled, clip_top_unscaled, clip_bottom_unscaled;
    int current_alphablend_mode;
    int current_bitblt_mode;
    int current_fog_mode;
    int current_bitmap;
    color current_color;
    color current_fog_color;
    color current_clear_color;
    tint current_tint;
    float current_alpha;
    int rendering_base_res;    // -1 no scaling, else the base used for scaling
    int rendering_to_texture;  // slot of the render target, -1 for the screen
    int rendering_to_face;
    int envmap_static;   // handle or -1
    int envmap_dynamic;  // handle or -1
    bool recording_display_list;
};

extern screen_info gr_screen;

// --- Screen module state ---
extern int gr_inited;
extern int gr_cursor;         // mouse cursor bitmap, -1 none
extern int gr_web_cursor;     // first frame of "cursorweb", -1 before loading
extern float gr_view_near;
extern float gr_view_far;
// Display gamma as last applied, and the same x 10 as an integer.
extern float gr_gamma;
extern int gr_gamma_int;
// Depth-buffer switches: cleared-on flag, mode (0 to 3), global depth flag.
extern int gr_zbuffering;
extern int gr_zbuffering_mode;
extern int gr_global_zbuffering;
// Extra texture layers of the polygon being drawn (-1 none).
extern int gr_glowmap;
extern int gr_specmap;
extern int gr_envmap;

// Where screen-space polygons drawn with the nebula fog flag (0x800) take
// their fog colour: the colour of the nebula behind screen point (x, y), or
// false when no nebula fogs such polygons. Installed by the game; null for
// none.
typedef bool (*gr_screen_fog_fn)(int x, int y, int *r, int *g, int *b);
void gr_set_screen_fog_source(gr_screen_fog_fn fn);
extern gr_screen_fog_fn gr_screen_fog_source;

// The world point that the fog distance of a screen-space vertex is
// measured from (the model code's current submodel origin, as its vertices
// are relative to it). The model code installs it; null: the world origin.
typedef void (*gr_fog_origin_fn)(vec3d *origin);
extern gr_fog_origin_fn gr_fog_origin_source;

// The light factor (1.0 full light) and the chosen detail level (0 finest)
// of the model being drawn: the OpenGL lighting dims its directional lights
// by the one and spends extra light passes by the other. The model code
// installs them; null: full light at the finest detail.
typedef float (*gr_light_factor_fn)();
typedef int (*gr_detail_level_fn)();
extern gr_light_factor_fn gr_light_factor_source;
extern gr_detail_level_fn gr_detail_level_source;

// The cloak effect of the polygons being drawn, set by the model code around
// a cloaked model and read by the renderers: the cloak texture (-1 none; 0
// the model is drawn in the cloak map alone; 1 and up blended over in a
// second texture unit), the intensity (0..255) cloaked vertices are drawn
// with, and the cloak map bitmap, drawn additively while it is current (-1
// none).
struct gr_cloak_state {
    int texture;
    int alpha;
    int map_bitmap;
};
extern gr_cloak_state gr_cloak;

// The current palette (256 red, green, blue entries).
extern ubyte gr_palette[768];

// --- Screen set-up and shutdown ---

// Starts (or restarts) the graphics layer: base resolution res (GR_640,
// GR_1024), renderer mode (GR_STUB, GR_OPENGL), colour depth and screen
// size. Returns 1. A missing "cursorweb" animation is fatal.
int gr_init(int res, int mode, int depth, int w, int h);
// Fills the geometry and clip fields of gr_screen for a w x h screen.
void gr_init_screen(int res, int mode, int w, int h);
// Shuts the graphics layer down; nothing when it is not running.
void gr_close();
// End of frame: the end-of-frame callback, then the renderer's flip.
void gr_flip();
// What gr_flip runs before the renderer's flip: the game installs its
// end-of-frame script hooks here (the current state's hook unless
// overridden, then the "$Global:" hook). Null for nothing.
typedef void (*gr_frame_end_fn)();
void gr_set_frame_end_callback(gr_frame_end_fn fn);
// Tells the renderer that the application became active (non-zero) or not;
// repeating the last value does nothing.
void gr_activate(int active);

// Cursor lock modes of gr_set_cursor_bitmap.
#define GR_CURSOR_PLAIN 0
#define GR_CURSOR_LOCK 1
#define GR_CURSOR_UNLOCK 2

// Replaces the mouse cursor bitmap unless it is locked (see the lock modes);
// a replaced cursor is unloaded.
void gr_set_cursor_bitmap(int handle, int lock_mode = GR_CURSOR_PLAIN);
// Unloads handle when it is the current cursor; the cursor becomes -1.
void gr_unset_cursor_bitmap(int handle);
int gr_get_cursor_bitmap();

// The clip-window contract that every renderer's gf_set_clip keeps: clamps
// the window to the bounds and fills the scaled and unscaled clip fields.
void gr_apply_clip(int x, int y, int w, int h, bool resize);
// The contract of gf_reset_clip: the clip window becomes the whole surface.
void gr_apply_reset_clip();

// --- Coordinate scaling ---

// Base to screen for non-null, non-zero values (64-bit product, truncated
// toward zero). Returns false and changes nothing without scaling.
bool gr_resize_screen_pos(int *x, int *y);
// Screen to base; same rules.
bool gr_unsize_screen_pos(int *x, int *y);
bool gr_resize_screen_posf(float *x, float *y);
bool gr_unsize_screen_posf(float *x, float *y);

// --- Colours and tints ---

// Fills an opaque colour (components clamped to 0..255, alpha 255).
void gr_init_color(color *clr, int r, int g, int b);
// Fills an alpha colour with its blend type (components and alpha clamped).
void gr_init_alphacolor(color *clr, int r, int g, int b, int alpha, int type);
// Makes an opaque colour current.
void gr_set_color(int r, int g, int b);
// Makes a prepared colour current, refilling it first when it is stale.
void gr_set_color_record(color *clr);
// Sets a tint's signature and components.
void gr_create_tint(tint *tnt, float r, float g, float b, float alpha);
// Makes a tint current; null gives the empty tint (0, 0, 0, 0).
void gr_set_tint(tint *tnt);

// --- Palette ---

// Makes a palette current under name (cut at its first "."); a null palette
// gives the built-in colour cube. Every colour record becomes stale. Returns
// the palette manager's result, or 0 before gr_init.
int gr_set_palette(const char *name, ubyte *palette, int restrict_upper);

// --- Drawing ---

// Draws the current bitmap at (x, y) at its own size. Nothing under the
// empty renderer.
void gr_draw_bitmap(int x, int y, bool resize);
// Draws count pieces of the current bitmap; entries whose w or h is below 1
// get the bitmap's size written into them.
void gr_draw_bitmap_list(bitmap_rect_list *list, int count, bool resize);
// Filled rectangle in the current colour. Nothing under the empty renderer.
void gr_draw_rect(int x, int y, int w, int h, bool resize);
// Filled rectangle in the current tint. Nothing under the empty renderer.
void gr_draw_tint_rect(int x, int y, int w, int h, bool resize);
// A line of the given thickness through count screen points (x and y used).
void gr_draw_thick_polyline(const vec3d *const *points, int count, float thickness, bool resize);

// --- Vertex lists ---

// Makes room for count vertices; a growing list loses its contents and
// n_verts becomes 0. Nothing when the capacity suffices.
void mesh_list_allocate(mesh_list *list, int count);
// Frees both arrays.
void mesh_list_free(mesh_list *list);
// The first position in other whose vertex has the same world position,
// texture u and v and normal as vertex index of list; -1 if none.
int mesh_list_find_vertex(const mesh_list *list, int index, const mesh_list *other);

#endif

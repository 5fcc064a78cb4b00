/*
 * The 3-D pipeline: the render vertex, the frame bracket, the eye and the
 * instance stack (3dsetup.cpp), and the entry points of the clipper and the
 * 3-D primitives that draw through the renderer table.
 *
 * Invariants callers rely on:
 * - The rows of r3d_view_matrix carry r3d_view_scale (aspect and zoom);
 *   r3d_eye_matrix is the eye's orientation unscaled, in world coordinates.
 * - r3d_view_position and r3d_view_matrix are the eye expressed in the
 *   current instance's frame; r3d_instance_orient / r3d_instance_origin are
 *   that frame in world coordinates (identity and zero outside instances).
 * - Instances nest at most R3D_MAX_INSTANCE_DEPTH deep. A deeper push is
 *   refused with a developer warning and changes nothing; its matching
 *   r3d_done_instance is absorbed, so brackets stay balanced.
 * - With -nohtl the renderer's instance and clip-plane slots are never called.
 */
#ifndef RENDER_3D_H
#define RENDER_3D_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// Clip codes of a vertex (one byte).
#define CC_OFF_LEFT 0x01
#define CC_OFF_RIGHT 0x02
#define CC_OFF_BOT 0x04
#define CC_OFF_TOP 0x08
#define CC_OFF_USER 0x10
#define CC_BEHIND 0x80

// Vertex flags (one byte).
#define PF_PROJECTED 0x01   // screen values valid (or world space for the hardware path)
#define PF_OVERFLOW 0x02    // projection failed: the point was at or behind the eye
#define PF_TEMP_POINT 0x04  // belongs to the clipper's pool

// Texture-map (render) flags handed to the polygon drawing.
#define TMAP_FLAG_TEXTURED 0x01
#define TMAP_FLAG_CORRECT 0x02
#define TMAP_FLAG_RAMP 0x04
#define TMAP_FLAG_RGB 0x08
#define TMAP_FLAG_GOURAUD 0x10
#define TMAP_FLAG_ALPHA 0x100
#define TMAP_FLAG_INTERFACE 0x400
#define TMAP_HTL_3D_UNLIT 0x1000
#define TMAP_FLAG_TRISTRIP 0x4000
#define TMAP_FLAG_TRILIST 0x8000

// The render vertex: a point in view space, its projection, texture
// coordinates, world position, colour and clip state.
struct vertex {
    float x, y, z;     // view space (world space on the hardware path)
    float sx, sy, sw;  // screen x, y and 1/z
    float u, v;        // texture coordinates
    float u2, v2;      // second texture coordinates
    vec3d world;       // world position
    ubyte r, g, b, a;  // colour
    ubyte spec_r, spec_g, spec_b;
    ubyte codes;  // CC_ bits
    ubyte flags;  // PF_ bits
};

#define R3D_MAX_INSTANCE_DEPTH 5

// One saved level of the instance stack.
struct r3d_instance_context {
    matrix view_matrix;
    vec3d view_position;
    matrix instance_orient;
    vec3d instance_origin;
    matrix hw_instance_orient;
    vec3d hw_instance_origin;
};

// The user clip plane: in view space once started.
struct r3d_plane {
    vec3d point;
    vec3d normal;
    int active;
};

// View state, read by the whole pipeline and by sound, HUD, effects and AI.
extern int r3d_frame_count;
extern int r3d_canvas_width, r3d_canvas_height;
extern float r3d_canvas_half_width, r3d_canvas_half_height;
extern vec3d r3d_canvas_scale;
extern vec3d r3d_view_scale;
extern float r3d_zoom;
extern float r3d_fov;
extern vec3d r3d_eye_position;
extern matrix r3d_eye_matrix;
extern vec3d r3d_view_position;
extern matrix r3d_view_matrix;
extern matrix r3d_instance_orient;
extern vec3d r3d_instance_origin;
extern matrix r3d_hw_instance_orient;
extern vec3d r3d_hw_instance_origin;
extern r3d_instance_context r3d_instance_stack[R3D_MAX_INSTANCE_DEPTH];
extern int r3d_instance_depth;
extern r3d_plane r3d_user_plane;

// 80 degrees in radians: the field of view at zoom 1.
#define R3D_FOV_AT_ZOOM_1 1.3962634f

// --- Frame, view and instances (3dsetup.cpp) ---

// Opens a 3-D frame: canvas from the clip window, user plane off, clip pool
// reset, depth buffer cleared and enabled (zbuffer non-zero) or disabled.
// file and line name the caller and are not used.
void r3d_start_frame(int zbuffer, const char *file, int line);
// Closes a frame opened by r3d_start_frame. Unbalanced calls are not detected.
void r3d_end_frame(const char *file, int line);
// The nesting count of open frames; 0 means no frame is open.
int r3d_frame_depth();
// Sets the eye for the frame: position and orientation in world space and
// the zoom (field of view = zoom x 80 degrees). Leaves any instance frame.
void r3d_set_view_matrix(const vec3d *position, const matrix *orient, float zoom);
// Enters an object's frame; null position = origin, null orient = identity.
// With use_renderer (and without -nohtl) the renderer's instance slot is told.
void r3d_start_instance_matrix(const vec3d *position, const matrix *orient, int use_renderer);
// The same with angles (null angles = identity, renderer told as a matrix).
void r3d_start_instance_angles(const vec3d *position, const angles *orient);
// Leaves the innermost instance; use_renderer as given to the matching start.
void r3d_done_instance(int use_renderer);
// Starts clipping against the plane through point with normal (current
// instance coordinates). A normal shorter than 0.1 or longer than 1.5 is
// ignored and the plane keeps its previous state.
void r3d_start_user_clip_plane(const vec3d *point, const vec3d *normal);
void r3d_end_user_clip_plane();
// 1 when the view-space point lies on or behind the active user plane, 0
// otherwise or when no plane is active.
int r3d_point_behind_user_plane(const vec3d *point);

// --- Clipper and 3-D primitives (3dclipper.cpp, 3ddraw.cpp) ---

// Temporary points of the clipper's pool currently in use.
extern int clip_points_in_use;
// Makes every temporary point of the clipper's pool free again.
void clip_init_points();

// Draws a polygon of vertex pointers with the current bitmap. Returns 0 when
// drawn or clipped away, 1 when entirely off one plane, 255 on overflow.
int r3d_draw_poly(int count, vertex **list, int tmap_flags);
// The same in screen space with every drawn vertex at the given depth value.
int r3d_draw_poly_constant_sw(int count, vertex **list, int tmap_flags, float depth);

// One piece of the current bitmap for r3d_draw_screen_rects: a screen
// rectangle and its texture coordinates (origin and extent).
struct bitmap_rect_list {
    int x, y, w, h;
    float u, v, du, dv;
};

// Draws count pieces of the current bitmap at screen rectangles.
int r3d_draw_screen_rects(bitmap_rect_list *list, int count, int tmap_flags);
// Draws the current bitmap stretched over a screen rectangle.
// Rotates world_point into v: codes stored, flags cleared, world position
// kept in v. Returns the codes.
ubyte r3d_rotate_vertex(vertex *v, const vec3d *world_point);
// The current bitmap as a screen-facing square at a rotated vertex. Returns 0
// when drawn, 1 when not visible.
int r3d_draw_bitmap(vertex *pnt, int orient, float radius, int tmap_flags, float depth_offset);
int r3d_draw_screen_bitmap(float x, float y, float w, float h, int tmap_flags);
// Fills a screen rectangle with a colour and alpha.
void r3d_draw_screen_rect_colored(int x, int y, int w, int h, int r, int g, int b, int a);

#endif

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
 * - Every primitive gives the clipper's temporary points back before it
 *   returns; vertices handed to a primitive may come back projected.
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
extern int r3d_canvas_width, r3d_canvas_height;
extern float r3d_canvas_half_width, r3d_canvas_half_height;
extern vec3d r3d_view_scale;
extern float r3d_zoom;
extern float r3d_fov;
extern vec3d r3d_eye_position;
extern matrix r3d_eye_matrix;
extern vec3d r3d_view_position;
extern matrix r3d_view_matrix;
extern matrix r3d_instance_orient;
extern vec3d r3d_instance_origin;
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
// Puts the eye back at the origin looking along +z at zoom 1 and no roll,
// as before any frame was drawn: what is read from the eye before a level's
// first frame.
void r3d_reset_view();
// The viewer's own roll about the view axis (radians, kept in [0, 2 pi)),
// which screen-facing rotated bitmaps add to their angle so that they turn
// with the view. The game sets it from the viewer's physics each frame.
void r3d_set_view_roll(float roll);
// The angle plus the viewer's roll, brought back into [0, 2 pi] by one turn.
float r3d_rolled_angle(float angle);
// The corners of a square of half-side size facing the eye at the world
// point pnt, moved depth toward the eye, in the order (+right +up),
// (-right +up), (-right -up), (+right -up). Its up is the view's up, turned
// first by roll radians about the line of sight when turned is set. A point
// at the eye gives a square along the x axis.
void r3d_facing_square(vec3d corners[4], const vec3d *pnt, float size, float depth, bool turned, float roll);
// The axes of a bar from p0 to p1 drawn facing the eye: side, the unit vector
// (p0 - p1) x (eye - mid) across the bar and square to the line of sight from
// its middle mid; along, side x (eye - mid) as a unit vector, the bar's
// direction from p0 to p1 flattened onto the view plane. along and mid may
// be null. Where a cross product vanishes (a bar of no length, or seen end
// on) the vector is (1, 0, 0).
void r3d_facing_bar_axes(const vec3d *p0, const vec3d *p1, vec3d *side, vec3d *along, vec3d *mid);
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

// --- Vertices and projection (3dmath.cpp) ---

// Clip codes of a view-space point against the view pyramid (x = +-z,
// y = +-z; a point on a plane is inside), the user plane while one is active,
// and the eye (z < 0).
ubyte r3d_code_point(const vec3d *point);
// The clip codes of the vertex's view-space position, stored and returned.
ubyte r3d_code_vertex(vertex *v);
// view_point = the view matrix applied to (world_point - view position);
// returns its clip codes.
ubyte r3d_rotate_point(vec3d *view_point, const vec3d *world_point);
// Rotates world_point into v: codes stored, flags cleared, world position
// kept in v. Returns the codes.
ubyte r3d_rotate_vertex(vertex *v, const vec3d *world_point);
// Rotates a direction or offset into v without the view translation (points
// far enough away to lie at infinity). Flags cleared, codes stored and returned.
ubyte r3d_rotate_delta_vertex(vertex *v, const vec3d *delta);
// A vertex for the hardware path: x, y, z and the world position are
// world_point, codes 0, marked projected.
void r3d_transfer_vertex(vertex *v, const vec3d *world_point);
// Projects v once onto the canvas (screen x, y and a depth value 1/z capped
// at 1). A point at or behind the eye gets PF_OVERFLOW and keeps its screen
// values. Returns the flags.
ubyte r3d_project_vertex(vertex *v);

// --- Clipper (3dclipper.cpp; the rest of its interface is in 3dclipper.h) ---

// Temporary points of the clipper's pool currently in use.
extern int clip_points_in_use;
// Makes every temporary point of the clipper's pool free again.
void clip_init_points();

// --- 3-D primitives (3ddraw.cpp) ---
// Drawing goes through the renderer slots only. Unless a contract says
// otherwise the vertices are view-space vertices from r3d_rotate_vertex
// (world-space ones from r3d_transfer_vertex on the hardware path).

// Results of the polygon and bitmap primitives.
#define R3D_DRAWN 0
#define R3D_OFF_SCREEN 1
#define R3D_OVERFLOW 255

// Draws a polygon of vertex pointers with the current bitmap. Returns 0 when
// drawn or clipped away, 1 when entirely off one plane (or a triangle list
// shorter than 3), 255 when an unclipped vertex could not be projected.
// Clipping may project the caller's vertices; the list itself is not changed.
int r3d_draw_poly(int count, vertex **list, int tmap_flags);
// The same for screen-space work: every vertex drawn through the clip-code
// path gets depth as its depth value; triangle strips and lists are projected
// and drawn unchanged.
int r3d_draw_poly_constant_sw(int count, vertex **list, int tmap_flags, float depth);

// A line between two rotated vertices in the current colour; parts off
// screen are left to the renderer unless a point lies behind the eye.
// Returns 0, or the result of r3d_draw_line_clipped.
int r3d_draw_line(vertex *p0, vertex *p1);
// Clips the line against the planes in codes_or and draws what is left.
// Returns 1 when a line was drawn, else 0.
int r3d_draw_line_clipped(vertex *p0, vertex *p1, ubyte codes_or);

// A circle in the current colour at a rotated vertex, of the screen size of a
// sphere of radius. Nothing for a point behind the eye. Returns 0.
int r3d_draw_sphere(vertex *pnt, float radius);
// The same at a world point; nothing when the point has any clip code.
int r3d_draw_sphere_at_point(const vec3d *pnt, float radius);

// World extents of a bitmap drawn with radius: 2r by 2r, the longer side of
// a non-square bitmap stretched by its aspect. A size of 0 counts as square.
void r3d_bitmap_extents(int bitmap_w, int bitmap_h, float radius, float *width, float *height);
// Screen rectangle of bitmap drawn at a rotated vertex with radius. Returns
// 1 (outputs untouched) when the point is behind the eye or the user plane
// or cannot be projected, else 0; size = the larger bitmap side.
int r3d_get_bitmap_dims(int bitmap, vertex *pnt, float radius, int *x, int *y, int *w, int *h, int *size);
// On-screen width and larger bitmap side of bitmap drawn with radius at pos,
// seen from the current eye with zoom (a frame is opened for the measure when
// none is). A point behind the eye is measured as if straight ahead at the
// same distance (the quick estimate when quick_distance), and *behind becomes
// 1 when that measure could be taken. Returns r3d_get_bitmap_dims's result.
int r3d_measure_bitmap_from_eye(int bitmap, const vec3d *pos, float radius, float zoom, bool quick_distance, int *w,
                                int *size, int *behind);

// Bitmap orientation flags: mirror u, mirror v.
#define R3D_BITMAP_FLIP_U 0x01
#define R3D_BITMAP_FLIP_V 0x02

// The current bitmap as a screen-facing square at a rotated vertex (hardware
// path with TMAP_HTL_3D_UNLIT: at the vertex's world position). depth_offset
// only counts on the hardware path. Returns 0 when drawn, 1 when not visible.
int r3d_draw_bitmap(vertex *pnt, int orient, float radius, int tmap_flags, float depth_offset);
// The same in world space: a quad facing the viewer, moved depth_offset
// toward it. Returns 0.
int r3d_draw_bitmap_htl(const vec3d *pnt, int orient, float radius, int tmap_flags, float depth_offset);
// The current bitmap turned by angle (radians, plus the viewer's roll) at a
// rotated vertex. Returns 0 when drawn, 1 when entirely off one plane.
int r3d_draw_rotated_bitmap(vertex *pnt, float angle, float radius, int tmap_flags, float depth_offset);
// The same in world space. Returns 0.
int r3d_draw_rotated_bitmap_htl(const vec3d *pnt, float angle, float radius, int tmap_flags, float depth_offset);

// A flat bar from p0 (width w0) to p1 (width w1) turned toward the eye.
// templates (null or four vertices) give the corners' other fields, in the
// order p0 + side, p1 + side, p1 - side, p0 - side. Returns r3d_draw_poly's
// result.
int r3d_draw_rod(const vec3d *p0, float w0, const vec3d *p1, float w1, const vertex *templates, int tmap_flags);

// The current bitmap spread over a part of the sky sphere around the viewer
// (path without hardware transform). div_x is not used; div_y divisions,
// at most 5. Returns 1.
int r3d_draw_perspective_bitmap(const angles *a, float scale_x, float scale_y, int div_x, int div_y,
                                int tmap_flags);

// 1 when normal, at point, faces the eye.
int r3d_check_normal_facing(const vec3d *point, const vec3d *normal);
// The point of a sphere of radius at latitude fraction a (0..1 of pi) and
// longitude fraction b (0..1 of 2 pi); returns out.
vec3d *r3d_sphere_point(vec3d *out, float radius, float a, float b);
// A line between world points, drawn by the renderer (nothing with -nohtl).
void r3d_draw_htl_line(const vec3d *p0, const vec3d *p1);
// A sphere drawn by the renderer at a world position (nothing with -nohtl).
void r3d_draw_htl_sphere(const vec3d *position, float radius);

// One ray of a ray set: start direction (x, y, z) with the colour (r, g, b),
// end direction, and a width factor.
struct ray_set_entry {
    vertex start;
    vertex end;
    float width_factor;
};

// A burst of random rays around a centre.
struct ray_set {
    ray_set_entry *entries;  // owned; n_allocated entries
    int n_allocated;
    int n_entries;  // rays drawn
    vec3d centre;
};

// Fills set with count random rays (colours between the minima and maxima,
// a component whose minimum is 255 stays 255; directions anywhere when axis
// is null-length or cone_min is at least 2 pi, else between cone_min and
// cone_max degrees around axis; widths in [min_width, max_width)). The
// entries grow to count and are reused.
void r3d_make_ray_set(ray_set *set, int count, float min_width, float max_width, const vec3d *axis,
                      const vec3d *centre, float cone_min, float cone_max, int r_max, int g_max, int b_max,
                      int r_min, int g_min, int b_min);
// Draws set with the current bitmap as beams from the centre, each turned
// from its start toward its end direction by fraction.
void r3d_render_ray_set(ray_set *set, float length_scale, float intensity, float fraction);
// Frees the entries of set.
void r3d_free_ray_set(ray_set *set);

// One piece of the current bitmap for r3d_draw_screen_rects: a screen
// rectangle and its texture coordinates (origin and extent).
struct bitmap_rect_list {
    int x, y, w, h;
    float u, v, du, dv;
};

// Draws count pieces of the current bitmap at screen rectangles (pixels).
// Returns the polygon draw's result (1 for an empty list).
int r3d_draw_screen_rects(bitmap_rect_list *list, int count, int tmap_flags);
// Draws the current bitmap stretched over a screen rectangle.
int r3d_draw_screen_bitmap(float x, float y, float w, float h, int tmap_flags);
// Fills a screen rectangle with a colour and alpha.
void r3d_draw_screen_rect_colored(int x, int y, int w, int h, int r, int g, int b, int a);

#endif

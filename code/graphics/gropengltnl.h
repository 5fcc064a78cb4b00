/*
 * The OpenGL transform-and-lighting path: vertex buffers, the matrix slots
 * of the renderer table, the user clip plane, display lists and the 3-D
 * debug primitives.
 *
 * Invariants callers rely on:
 * - With -nohtl every slot here except the display lists and the texture
 *   matrices does nothing (make-buffer returns -1).
 * - A buffer's handle is its index in the buffer table; it stays valid until
 *   it is destroyed. Destroying the last live buffer empties the table, so
 *   handles start at 0 again.
 * - The engine's left-handed world becomes OpenGL's right-handed one in the
 *   view matrix (z mirrored); instances, scales and lights work in engine
 *   coordinates.
 * - opengl_set_2d_matrix and opengl_end_2d_matrix bracket screen-space
 *   drawing while a 3-D projection is active; outside one they do nothing.
 */
#ifndef GRAPHICS_GROPENGLTNL_H
#define GRAPHICS_GROPENGLTNL_H

#include "graphics/2d.h"
#include "graphics/gropenglextension.h"

// Make flags of a vertex buffer.
#define VB_FLAG_POSITION 0x1
#define VB_FLAG_NORMAL 0x4
#define VB_FLAG_UV1 0x20

// One uploaded vertex list.
struct opengl_vertex_buffer {
    int stride;           // bytes per vertex: 12, 20, 24 or 32
    GLenum array_format;  // GL_V3F, GL_T2F_V3F, GL_N3F_V3F or GL_T2F_N3F_V3F
    int triangle_count;   // vertex count / 3
    int vertex_count;
    float *vertex_data;   // the interleaved data; null once in a buffer object
    GLuint buffer_object; // 0 = none
    int flags;            // make flags
    int buffer_size;      // bytes uploaded into the buffer object
    int used;             // 1 from make to destroy
};

// The cached look-at values of an eye (view matrix, light view).
struct opengl_look_at {
    vec3d eye_position;
    matrix eye_orient;
    double eye[3], center[3], up[3];
    int valid;
    int computations;  // how often the values were computed
};

// Set while a 3-D projection is active (slot 69 until slot 70).
extern int GL_htl_projection_active;

// Slots 0 to 2: display lists; ending returns the list number or -1.
void gr_opengl_start_display_list();
int gr_opengl_end_display_list();
void gr_opengl_call_display_list(int list_id);
// Slots 59 to 61: the texture matrix of a unit (nothing for a unit the
// driver does not have); the unit stays active.
void gr_opengl_translate_texture_matrix(int unit, const vec3d *delta);
void gr_opengl_push_texture_matrix(int unit);
void gr_opengl_pop_texture_matrix(int unit);
// Slots 63 to 66: vertex buffers. Make returns the handle, or -1 with
// -nohtl or a null list; destroy and set ignore handles outside the table.
// Render draws the triangles of the current buffer given by index elements
// start to 3 x triangle_count - 1 (every vertex without an index list) with
// the current bitmap, lights, glow, specular and environment maps, and the
// centre-light mode of slot 85 (which it then clears). Front faces are
// clockwise from then on.
int gr_opengl_make_buffer(mesh_list *list, int flags);
void gr_opengl_destroy_buffer(int index);
void gr_opengl_set_buffer(int index);
void gr_opengl_render_buffer(int start, int triangle_count, const ushort *index_list, int flags);
// Slots 69 to 77: projection (radians, aspect, near, far), view, scale and
// instance matrices. Null instance arguments mean the origin and the
// identity.
void gr_opengl_set_projection_matrix(float fov, float aspect, float z_near, float z_far);
void gr_opengl_end_projection_matrix();
void gr_opengl_set_view_matrix(const vec3d *eye_position, const matrix *eye_orient);
void gr_opengl_end_view_matrix();
void gr_opengl_push_scale_matrix(const vec3d *scale);
void gr_opengl_pop_scale_matrix();
void gr_opengl_start_instance_matrix(const vec3d *position, const matrix *orient);
void gr_opengl_start_angles_instance_matrix(const vec3d *position, const angles *orient);
void gr_opengl_end_instance_matrix();
// Slots 86 and 87: the user clip plane of the 3-D module on and off.
void gr_opengl_start_clip_plane();
void gr_opengl_end_clip_plane();
// Slots 93 and 94: a 3-D line and a sphere at the origin of the current
// frame, in the current colour.
void gr_opengl_draw_3d_line(const vec3d *a, const vec3d *b);
void gr_opengl_draw_sphere(float radius);

// The 2-D projection and identity model-view around screen-space drawing
// while a 3-D projection is active.
void opengl_set_2d_matrix();
void opengl_end_2d_matrix();

// The record of a live buffer handle, or null.
const opengl_vertex_buffer *opengl_get_vertex_buffer(int index);
// Frees every buffer and empties the table (at shutdown).
void opengl_tnl_shutdown();

// Elements per draw call when a range is cut for the driver's index limit:
// the largest multiple of 3 not above max_indices (at least 3); 0 means no
// limit.
int opengl_element_piece_size(int max_indices);

// Refreshes the cache for an eye: 1 when the values were computed anew,
// 0 when the eye equals the cached one byte for byte.
int opengl_look_at_update(opengl_look_at *c, const vec3d *eye_position, const matrix *eye_orient);
// Multiplies the current matrix by the cached look-at with z mirrored.
void opengl_look_at_load(const opengl_look_at *c);

#endif

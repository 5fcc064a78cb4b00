/*
 * The OpenGL transform-and-lighting path: vertex buffers, the matrix slots
 * of the renderer table, the user clip plane, display lists and the 3-D
 * debug primitives.
 *
 * Invariants callers rely on:
 * - With -nohtl every slot here except the display lists and the texture
 *   matrices does nothing (make-buffer returns -1).
 * - opengl_set_2d_matrix and opengl_end_2d_matrix bracket screen-space
 *   drawing while a 3-D projection is active; outside one they do nothing.
 */
#ifndef GRAPHICS_GROPENGLTNL_H
#define GRAPHICS_GROPENGLTNL_H

#include "graphics/2d.h"

// Set while a 3-D projection is active (slot 69 until slot 70).
extern int GL_htl_projection_active;

// Slots 0 to 2: display lists; ending returns the list number or -1.
void gr_opengl_start_display_list();
int gr_opengl_end_display_list();
void gr_opengl_call_display_list(int list_id);
// Slots 59 to 61: the texture matrix of a unit.
void gr_opengl_translate_texture_matrix(int unit, const vec3d *delta);
void gr_opengl_push_texture_matrix(int unit);
void gr_opengl_pop_texture_matrix(int unit);
// Slots 63 to 66: vertex buffers; making one returns its handle or -1.
int gr_opengl_make_buffer(mesh_list *list, int flags);
void gr_opengl_destroy_buffer(int index);
void gr_opengl_set_buffer(int index);
void gr_opengl_render_buffer(int start, int triangle_count, const ushort *index_list, int flags);
// Slots 69 to 77: projection, view, scale and instance matrices.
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
// Slots 93 and 94: a 3-D line and a sphere at the origin.
void gr_opengl_draw_3d_line(const vec3d *a, const vec3d *b);
void gr_opengl_draw_sphere(float radius);

// The 2-D projection and identity model-view around screen-space drawing
// while a 3-D projection is active.
void opengl_set_2d_matrix();
void opengl_end_2d_matrix();

#endif

// State of the OpenGL transform and vertex-buffer operations shared by
// their source and its tests only: no other module includes this header.
#ifndef GRAPHICS_GROPENGLTNL_INTERNAL_H
#define GRAPHICS_GROPENGLTNL_INTERNAL_H

#include "graphics/gropengltnl.h"

// Set while a view matrix is in place (slot 71 until slot 72).
extern int GL_htl_view_active;
// Model-view depth: 1 without a view, 2 with it, +1 per instance or scale.
extern int GL_modelview_matrix_depth;
// Levels of the 2-D matrix pair in force.
extern int GL_htl_2d_matrix_depth;
// The environment texture matrix (glLoadMatrixf order) and its flag.
extern float GL_env_texture_matrix[16];
extern int GL_env_texture_matrix_set;
// Live buffers, bytes held in buffer objects, and the view's look-at cache.
extern int GL_vertex_buffers_in_use;
extern int GL_vertex_buffer_bytes;
extern opengl_look_at GL_view_look_at;
// Draw calls issued by vertex-buffer draws since start.
extern int GL_buffer_draw_calls;

// Number of records in the buffer table (live and destroyed).
int opengl_vertex_buffer_table_size();

#endif

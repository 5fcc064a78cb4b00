#include "graphics/gropengltnl.h"

// The transform-and-lighting path is not built yet: every slot below draws
// nothing and reports "no buffer" or "no list", as the renderer does with
// hardware transform switched off.

int GL_htl_projection_active = 0;

void gr_opengl_start_display_list()
{
    ENGINE_STUB();
}

int gr_opengl_end_display_list()
{
    ENGINE_STUB();
    return -1;
}

void gr_opengl_call_display_list(int)
{
    ENGINE_STUB();
}

void gr_opengl_translate_texture_matrix(int, const vec3d *)
{
    ENGINE_STUB();
}

void gr_opengl_push_texture_matrix(int)
{
    ENGINE_STUB();
}

void gr_opengl_pop_texture_matrix(int)
{
    ENGINE_STUB();
}

int gr_opengl_make_buffer(mesh_list *, int)
{
    ENGINE_STUB();
    return -1;
}

void gr_opengl_destroy_buffer(int)
{
    ENGINE_STUB();
}

void gr_opengl_set_buffer(int)
{
    ENGINE_STUB();
}

void gr_opengl_render_buffer(int, int, const ushort *, int)
{
    ENGINE_STUB();
}

void gr_opengl_set_projection_matrix(float, float, float, float)
{
    ENGINE_STUB();
}

void gr_opengl_end_projection_matrix()
{
    ENGINE_STUB();
}

void gr_opengl_set_view_matrix(const vec3d *, const matrix *)
{
    ENGINE_STUB();
}

void gr_opengl_end_view_matrix()
{
    ENGINE_STUB();
}

void gr_opengl_push_scale_matrix(const vec3d *)
{
    ENGINE_STUB();
}

void gr_opengl_pop_scale_matrix()
{
    ENGINE_STUB();
}

void gr_opengl_start_instance_matrix(const vec3d *, const matrix *)
{
    ENGINE_STUB();
}

void gr_opengl_start_angles_instance_matrix(const vec3d *, const angles *)
{
    ENGINE_STUB();
}

void gr_opengl_end_instance_matrix()
{
    ENGINE_STUB();
}

void gr_opengl_start_clip_plane()
{
    ENGINE_STUB();
}

void gr_opengl_end_clip_plane()
{
    ENGINE_STUB();
}

void gr_opengl_draw_3d_line(const vec3d *, const vec3d *)
{
    ENGINE_STUB();
}

void gr_opengl_draw_sphere(float)
{
    ENGINE_STUB();
}

void opengl_set_2d_matrix()
{
    ENGINE_STUB();
}

void opengl_end_2d_matrix()
{
    ENGINE_STUB();
}

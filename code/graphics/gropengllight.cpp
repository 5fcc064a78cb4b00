#include "graphics/gropengllight.h"

// The OpenGL lights are not built yet: lights are accepted and forgotten and
// nothing is lit.

int GL_lighting_flag = 0;

static int GL_center_alpha = 0;

void opengl_light_init()
{
    ENGINE_STUB();
}

void opengl_light_shutdown()
{
    ENGINE_STUB();
}

// No caller uses this slot: it hands back the index it was given.
int gr_opengl_make_light(const light *, int index, int)
{
    return index;
}

void gr_opengl_add_light(const light *)
{
    ENGINE_STUB();
}

void gr_opengl_reset_lighting()
{
    ENGINE_STUB();
}

void gr_opengl_set_ambient_light(int, int, int)
{
    ENGINE_STUB();
}

void gr_opengl_set_lighting(bool set, bool)
{
    ENGINE_STUB();
    GL_lighting_flag = set ? 1 : 0;
}

// Kept only: nothing here reads it.
void gr_opengl_center_alpha(int mode)
{
    GL_center_alpha = mode;
}

void opengl_set_material(int, int, int)
{
    ENGINE_STUB();
}

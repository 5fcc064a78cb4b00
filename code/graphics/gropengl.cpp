#include "graphics/gropengl.h"

void gr_opengl_init()
{
    ENGINE_STUB();
}

void gr_opengl_cleanup()
{
    ENGINE_STUB();
}

void gr_opengl_activate(int active)
{
    ENGINE_STUB();
    (void)active;
}

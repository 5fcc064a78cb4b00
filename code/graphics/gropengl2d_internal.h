// State of the OpenGL screen-space operations shared by their source and
// its tests only: no other module includes this header.
#ifndef GRAPHICS_GROPENGL2D_INTERNAL_H
#define GRAPHICS_GROPENGL2D_INTERNAL_H

#include "graphics/gropengl2d.h"

// 1 while back-face culling is on (slot 45).
extern int GL_cull_enabled;

#endif

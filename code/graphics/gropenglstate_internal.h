// State of the OpenGL state cache shared by its source and its tests only:
// no other module includes this header.
#ifndef GRAPHICS_GROPENGLSTATE_INTERNAL_H
#define GRAPHICS_GROPENGLSTATE_INTERNAL_H

#include "graphics/gropenglstate.h"

// The cached blend mode.
extern int GL_current_blend_mode;

// OpenGL calls made by the cache since start-up (blend and depth functions,
// masks, enables, and texture-state applications).
extern int GL_state_calls;

#endif

// The extension table of the OpenGL renderer, shared by its source and its
// tests only: everyone else asks opengl_extension_enabled.
#ifndef GRAPHICS_GROPENGLEXTENSION_INTERNAL_H
#define GRAPHICS_GROPENGLEXTENSION_INTERNAL_H

#include "graphics/gropenglextension.h"

extern ogl_extension GL_extensions[OGL_NUM_EXTENSIONS];

// Clears every enabled flag and forgets every resolved address (the next lookup starts from nothing).
void opengl_reset_extensions();

#endif

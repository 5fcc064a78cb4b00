// State of the OpenGL lights shared by their source and its tests only: no
// other module includes this header.
#ifndef GRAPHICS_GROPENGLLIGHT_INTERNAL_H
#define GRAPHICS_GROPENGLLIGHT_INTERNAL_H

#include "graphics/gropengllight.h"

// The frame's records (null before start-up).
extern opengl_light *opengl_lights;
// The ambient colour and the front-face shininess.
extern float GL_light_ambient[4];
extern float GL_shininess;

#endif

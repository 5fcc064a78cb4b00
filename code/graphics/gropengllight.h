/*
 * OpenGL lights: up to 256 lights per frame converted to OpenGL light
 * records and loaded into the driver's light units in batches, and the
 * material the lit polygons use.
 */
#ifndef GRAPHICS_GROPENGLLIGHT_H
#define GRAPHICS_GROPENGLLIGHT_H

#include "graphics/2d.h"

// Start-up (from the renderer's start-up) and release at exit.
void opengl_light_init();
void opengl_light_shutdown();

// Slot 78 (no caller): returns index.
int gr_opengl_make_light(const light *l, int index, int priority);
// Slots 81 to 84: add a light for this frame, forget all, the ambient
// colour, and the lighting flag with OpenGL lighting on or off.
void gr_opengl_add_light(const light *l);
void gr_opengl_reset_lighting();
void gr_opengl_set_ambient_light(int r, int g, int b);
void gr_opengl_set_lighting(bool set, bool state);
// Slot 85: stores the centre-light mode.
void gr_opengl_center_alpha(int mode);

// Material of lit polygons: diffuse, emission and white specular on or off.
void opengl_set_material(int set_diffuse, int set_emission, int set_specular);
// The light flag of the last slot 84 call.
extern int GL_lighting_flag;

#endif

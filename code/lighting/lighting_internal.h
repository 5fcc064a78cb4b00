// Module state behind lighting.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef LIGHTING_LIGHTING_INTERNAL_H
#define LIGHTING_LIGHTING_INTERNAL_H

#include "lighting/lighting.h"

// The frame's lights, taken in order, and how many there are.
extern light lights[LIGHT_MAX_LIGHTS];
extern int light_count;

// Settings.
extern float light_ambient;
extern float light_reflective;
extern int light_dynamic;
extern int light_mode;
extern int light_all_off;
extern int light_in_shadow;

// The current selection level (1 after light_reset) and its lights.
extern int light_current_level;

#endif

/*
 * The full nebula and its lightning storms.
 */
#ifndef NEBULA_NEB_H
#define NEBULA_NEB_H

#include "globalincs/pstypes.h"

struct object;

// How the full nebula is drawn: 0 not at all, else one of the drawing modes.
extern int Neb2_render_mode;

// The fog distances for an object (null: the default).
void neb2_object_fog_range(float *fog_near, float *fog_far, const object *obj);

// True when the object is hidden in the fog at that depth.
bool neb2_skip_render(const object *obj, float depth);

#endif

/*
 * Ship debris.
 */
#ifndef DEBRIS_DEBRIS_H
#define DEBRIS_DEBRIS_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct collision_info;

// Level start: clears the debris table.
void debris_level_init();

// Level page-in of the debris models.
void debris_page_in();

// Nonzero when the other object touches the piece this frame; the hit
// point and the contact go out.
int debris_collision_test(object *debris_obj, object *other_obj, vec3d *hitpos, collision_info *info);

// A hit by a weapon or a ramming ship.
void debris_hit(object *debris_obj, object *other_obj, const vec3d *hitpos, float damage);

#endif

/*
 * Turret services shared with the weapons: where a turret's gun is.
 */
#ifndef AI_AITURRET_H
#define AI_AITURRET_H

#include "math/vecmat.h"

struct object;
struct ship_subsys;

// The world position of the turret's current firing point and its firing
// direction: the barrel's normal when use_barrel_dir is 1, else the unit
// direction from the gun to target_point (which may then not be null).
void turret_get_gun_position(const object *parent, const ship_subsys *turret, vec3d *gun_pos, vec3d *gun_dir,
                             int use_barrel_dir, const vec3d *target_point);

#endif

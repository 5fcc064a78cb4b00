/*
 * Ships.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef SHIP_SHIP_H
#define SHIP_SHIP_H

#include "globalincs/pstypes.h"
#include "object/object.h"
#include "math/vecmat.h"

#define MAX_SHIPS 400

struct ship {
    int objnum;
    int ship_info_index;  // ship class
};

extern ship Ships[MAX_SHIPS];

// The bitmap "cloakmap", loaded with the ship tables; -1 until then.
extern int Ship_cloakmap_bitmap;

// The eye of a ship: its model's first eye point in world space, else the
// object's own position; the orientation is the object's.
void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj);

#endif

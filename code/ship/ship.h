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
#define MAX_SHIP_CLASSES 130
// Non-darkening colours a ship class may list.
#define MAX_NONDARK_COLORS 10

struct ship {
    int objnum;
    int ship_info_index;  // ship class
};

extern ship Ships[MAX_SHIPS];

// One ship class of "ships.tbl".
struct ship_class_info {
    int nondarkening_count;  // "$ND:" colours kept
    ubyte nondarkening_colors[MAX_NONDARK_COLORS][3];  // red, green, blue
};

extern ship_class_info Ship_classes[MAX_SHIP_CLASSES];

// The first ship class (in class order) whose model uses the bitmap as a
// texture; -1 if none.
int ship_class_with_texture(int bitmap);

// The eye of a ship: its model's first eye point in world space, else the
// object's own position; the orientation is the object's.
void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj);

#endif

/*
 * Ships: the ship records of a mission and the ship classes of "ships.tbl".
 */
#ifndef SHIP_SHIP_H
#define SHIP_SHIP_H

#include "globalincs/pstypes.h"

// Slot of the in-use ship with that name (case ignored; start objects count
// only with include_start set); -1 for none or a null name.
int ship_find_by_name(const char *name, int include_start);

// Ship class index of that name (case ignored); -1 for none or a null name.
int ship_class_lookup_by_name(const char *name);

#endif

/*
 * Weapons: the weapon classes of "weapons.tbl" and the live weapons.
 */
#ifndef WEAPON_WEAPON_H
#define WEAPON_WEAPON_H

#include "globalincs/pstypes.h"

// Weapon class index of that name (case ignored); -1 for none.
int weapon_class_lookup_by_name(const char *name);

#endif

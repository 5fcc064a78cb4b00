/*
 * Corkscrew missiles: the helix records of live weapons.
 */
#ifndef WEAPON_CORKSCREW_H
#define WEAPON_CORKSCREW_H

#include "object/object.h"

// Level start: clears every corkscrew record.
void cscrew_reset_all();
// A corkscrew record for a new weapon object (position, orientation and
// speed set); its index, -1 when none is free.
int cscrew_attach(object *objp);
// Frees the record (nothing for a bad index).
void cscrew_release(int index);
// The helix steps of a corkscrew missile: back to the helix centre before
// the move, and out onto the helix again after it.
void cscrew_pre_move(object *objp);
void cscrew_post_move(object *objp);

#endif

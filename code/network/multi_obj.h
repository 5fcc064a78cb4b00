/*
 * Object updates between the machines of a netgame.
 */
#ifndef NETWORK_MULTI_OBJ_H
#define NETWORK_MULTI_OBJ_H

#include "globalincs/pstypes.h"

struct object;

// Resets the object-update timers.
void multi_oo_reset_timers();
// Resets the object-update sequencing at mission start.
void multi_oo_reset_sequence();

// true when the object's physics step is replaced by the smoothing of the
// received updates this frame (ships other than the local player's).
bool multi_oo_interp_wanted(object *obj);
// Moves such an object for the frame from the received updates.
void multi_oo_interp_frame(object *obj);

#endif

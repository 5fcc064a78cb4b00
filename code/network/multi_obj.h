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

// Object-update timing of a mission's network step: a server prepares its
// per-player updates, a client arms its own-ship update.
void multi_oo_frame();
// Server: the object updates to every player.
void multi_oo_send_all();
// Client: 1 once when its own-ship update is armed (and disarms it), else 0.
int multi_oo_client_send_due();
// Client: the update of its own ship (0xE6).
void multi_oo_send_own_ship();

#endif

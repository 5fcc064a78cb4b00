/*
 * Object updates between the machines of a netgame.
 */
#ifndef NETWORK_MULTI_OBJ_H
#define NETWORK_MULTI_OBJ_H

#include "globalincs/pstypes.h"

// Resets the object-update timers.
void multi_oo_reset_timers();
// Resets the object-update sequencing at mission start.
void multi_oo_reset_sequence();

#endif

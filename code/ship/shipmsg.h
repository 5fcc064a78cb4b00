/*
 * The radio messages ships send on their own: warnings, calls for help,
 * requests for support and death screams.
 */
#ifndef SHIP_SHIPMSG_H
#define SHIP_SHIPMSG_H

#include "globalincs/pstypes.h"

struct ship;

// The ship's death scream (built-in "Death"); nothing for a null ship or one
// that sends no built-in messages. Marks the ship as having sent it.
void ship_msg_death(ship *shipp);

#endif

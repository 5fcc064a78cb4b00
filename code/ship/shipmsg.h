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

// Maybe the death scream of a dying wingman (chance and counts apply).
void ship_msg_death_chance(ship *shipp);
// Maybe a wingman's remark on the player's death (single player only).
void ship_msg_player_dead();
// A wingman tells the player it needs repair or rearming.
void ship_msg_needs_support(ship *shipp);

#endif

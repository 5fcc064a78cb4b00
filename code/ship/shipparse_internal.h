// State of the ship tables that the rest of the ship module and its tests
// read: the engine-wash types and the default player ship.
#ifndef SHIP_SHIPPARSE_INTERNAL_H
#define SHIP_SHIPPARSE_INTERNAL_H

#include "ship/ship.h"

#include <deque>

// Every engine-wash type; Num_engine_wash_types of them are in use (the rest
// are kept for reuse). Entries never move, so a subsystem's pointer to one
// stays valid when later tables add types.
extern std::deque<engine_wash_info> Engine_wash_types;
extern int Num_engine_wash_types;

// The class the player flies by default (at most 255 characters).
extern char Default_player_ship[DEFAULT_PLAYER_SHIP_LENGTH];

#endif

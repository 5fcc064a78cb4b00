/*
 * Contrails and afterburner trails of ships.
 */
#ifndef SHIP_SHIPCONTRAILS_H
#define SHIP_SHIPCONTRAILS_H

#include "globalincs/pstypes.h"

struct ship;

// Mission flag bit: contrails outside a nebula, none inside one.
#ifndef MISSION_FLAG_TOGGLE_SHIP_TRAILS
#define MISSION_FLAG_TOGGLE_SHIP_TRAILS 0x20
#endif

// True when the mission shows contrails: exactly one of the full-nebula and
// the trail-toggle mission flags is set.
bool contrails_allowed();

// A new ship has no trails: every trail handle cleared.
void contrail_ship_init(ship *shipp);
// The ship is gone: its trails are told and its handles cleared.
void contrail_ship_delete(ship *shipp);
// The per-frame step of a ship's contrails and afterburner trails.
void contrail_ship_process(ship *shipp);

#endif

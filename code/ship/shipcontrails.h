/*
 * Contrails and afterburner trails of ships.
 */
#ifndef SHIP_SHIPCONTRAILS_H
#define SHIP_SHIPCONTRAILS_H

#include "globalincs/pstypes.h"

struct ship;

// A new ship has no trails: every trail handle cleared.
void contrail_ship_init(ship *shipp);
// The ship is gone: its trails are told and its handles cleared.
void contrail_ship_delete(ship *shipp);
// The per-frame step of a ship's contrails and afterburner trails.
void contrail_ship_process(ship *shipp);

#endif

/*
 * Threats to a ship that the HUD warns of. Kept apart from ship.h so that
 * the reticle's one query does not make every ship user depend on it.
 */
#ifndef SHIP_SHIPTHREAT_H
#define SHIP_SHIPTHREAT_H

struct ship;

// True when the ship's AI has an unguided weapon coming at it that will
// reach it (a positive time to impact); a threat whose weapon object was
// reused is dropped. False for a multiplayer observer.
bool ship_dumbfire_threat(const ship *shipp);

#endif

/*
 * The energy transfer system and the shield management of the player's ship.
 */
#ifndef HUD_HUDETS_H
#define HUD_HUDETS_H

#include "globalincs/pstypes.h"

struct object;
struct player;

#define ETS_WEAPONS 0
#define ETS_SHIELDS 1
#define ETS_ENGINES 2

// The share of power each energy-transfer level 0..12 gives (level 4, one
// third, is the normal one).
#define ETS_LEVEL_COUNT 13
extern float Ets_level_fractions[ETS_LEVEL_COUNT];

// Raise or lower one energy-transfer level of the ship.
void ets_increase(object *objp, int system);
void ets_decrease(object *objp, int system);
// Sets the three levels equal.
void ets_equalize(object *objp);
// Moves energy between the weapon reserve and the shields.
void ets_transfer_weapon_to_shield(object *objp);
void ets_transfer_shield_to_weapon(object *objp);
// Spreads the shield strength equally over the four quadrants.
void shield_equalize(object *objp, player *pl);
// Moves shield strength into one quadrant (1 forward, 2 rear, 3 left, 0 right).
void shield_augment_quadrant(object *objp, int quadrant);

// The default energy-transfer levels of a new ship.
void ets_set_default_levels(object *objp);
// The per-frame energy-transfer update of a ship.
void ets_update_ship(object *objp, float frametime);

// Mission start and page-in of the power-management gauge (13), and its drawing.
void hud_energy_init();
void hud_energy_page_in();
void hud_energy_gauge_draw();

#endif

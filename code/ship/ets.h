/*
 * The energy transfer system: a ship's power split over weapons, shields and
 * engines in 13 levels each, the recharge and speed cap those levels give,
 * the player's level and transfer controls and the AI's rebalancing. The
 * ship step runs it every frame; the HUD's energy gauge only reads it.
 *
 * Systems are numbered ETS_WEAPONS, ETS_SHIELDS, ETS_ENGINES; any other number
 * makes an operation do nothing. A ship lacks weapons when its class's weapon
 * energy is 0.01 or less, shields when its object has the no-shields flag,
 * engines when its class's top speed is 0; an absent system sits at level 0.
 * Sounds play only for the local player's object.
 */
#ifndef SHIP_ETS_H
#define SHIP_ETS_H

#include "globalincs/pstypes.h"

struct object;
struct player;

#define ETS_WEAPONS 0
#define ETS_SHIELDS 1
#define ETS_ENGINES 2

// The share of power each energy-transfer level 0..12 gives (level 4, one
// third, is the normal one).
#define ETS_LEVEL_COUNT 13
#define ETS_MAX_LEVEL 12
extern float Ets_level_fractions[ETS_LEVEL_COUNT];

// Period of the AI's energy rebalance, ms.
#define ETS_AI_PERIOD_MS 500

// Game sounds: a change made, a change refused.
#define ETS_SND_CHANGE 11
#define ETS_SND_REFUSE 12

// Developer switch: nonzero keeps the player's weapon energy full.
extern int Weapons_always_full;

// One step (two levels) up or down for one system, taken from or given to
// the other present systems; a refusal (already at 12 or 0) plays sound 12
// for the player, an absent system or no partner does nothing silently.
void ets_increase_level(object *objp, int system);
void ets_decrease_level(object *objp, int system);
// Applies the default split by the systems the ship has (nothing for a class
// whose power output is 0).
void ets_equalize(object *objp);
// Requests 10 % of the weapon reserve moved into the shields, or 20 % of the
// shields into the weapon reserve, limited by the room left; the ship code
// drains the request over the next frames. Nothing for a dying ship or one
// without weapons or shields.
void ets_transfer_weapons_to_shields(object *objp);
void ets_transfer_shields_to_weapons(object *objp);

// Set-up of a new ship or one that changed class: a full weapon reserve, the
// AI tick 500 ms ahead, and the default split.
void ets_set_default_levels(object *objp);
// The per-frame step of every ship: weapon and shield recharge, the speed
// cap and the AI rebalance tick. Nothing for frametime <= 0 or a dying ship.
void ets_update_ship(object *objp, float frametime);
// The AI's rebalance of one ship's levels and transfers.
void ets_ai_balance(object *objp);

// The speed cap engine level `level` gives a class of top speed max_speed and
// overclocked speed oclk_speed (levels outside 0..12 are held to it).
float ets_speed_cap(int level, float max_speed, float oclk_speed);

// 1 when the ship object has the system (see above); 0 for anything else.
int ets_system_present(const object *objp, int system);
// The system's level held to 0..12; 0 for a bad system or a non-ship.
int ets_system_level(const object *objp, int system);

#endif

/*
 * The wingman status gauge (31): one column per squadron wing of the
 * player's side (up to five), one dot per ship slot (six per wing) showing
 * it alive (red at half hull or less), dead or departed, flashing when hit,
 * and the wing's name abbreviated below.
 *
 * Gauge wings are numbered 0-4 by the squadron wing names; every operation
 * that takes a wing and a slot ignores numbers outside 0-4 and 0-5.
 */
#ifndef HUD_HUDWINGMANSTATUS_H
#define HUD_HUDWINGMANSTATUS_H

#include "globalincs/pstypes.h"

#define HUD_WINGMAN_MAX_WINGS 5
#define HUD_WINGMAN_MAX_SLOTS 6

// Slot states.
#define HUD_WINGMAN_STATUS_NONE 0
#define HUD_WINGMAN_STATUS_DEAD 1
#define HUD_WINGMAN_STATUS_ALIVE 2
#define HUD_WINGMAN_STATUS_DEPARTED 3

// Period of the hull refresh, ms; length of a hit flash, ms.
#define HUD_WINGMAN_REFRESH_MS 200
#define HUD_WINGMAN_FLASH_MS 1400

// Flashes a slot for 1400 ms (the slot's ship was hit).
void hud_wingman_status_flash_slot(int wing, int slot);
// Empties a slot (a ship removed before the mission); the wing stays in use
// while any slot is not empty.
void hud_wingman_status_clear_slot(int wing, int slot);

// Level start: loads the five pieces once per run (a failure warns and
// leaves the records as they were), resets the records, hides the other
// team's wing in a team game and refreshes.
void hud_wingman_gauge_init();
// Every 200 ms: the wings and slots of the present ships, their hull, and
// dead for a hull at 0.
void hud_wingman_status_refresh();
void hud_wingman_gauge_page_in();
// Draws the gauge: nothing with no wing shown, nor for a lone wing of fewer
// than two ships.
void hud_wingman_gauge_draw();

// A slot shows its ship dead, departed or alive again.
void hud_wingman_status_set_dead(int wing, int slot);
void hud_wingman_status_set_departed(int wing, int slot);
void hud_wingman_status_set_alive(int wing, int slot);

// A ship created from the mission takes its gauge wing and slot (its
// position in the wing); nothing for a ship without a squadron wing.
void hud_wingman_assign_ship(int shipnum);

// The base-coordinate position of a dot: slot of the wing shown at column
// `column` (0-4) when `shown` wings are drawn. False for a slot outside 0-5
// or a column outside 0-4.
bool hud_wingman_dot_position(int shown, int column, int slot, int *x, int *y);

#endif

/*
 * The wingman status gauge.
 */
#ifndef HUD_HUDWINGMANSTATUS_H
#define HUD_HUDWINGMANSTATUS_H

#include "globalincs/pstypes.h"

// Flashes a slot of the wingman status gauge for 1400 ms.
void hud_wingman_status_flash_slot(int wing, int slot);
// Marks a wingman-status slot as empty (a ship removed before the mission).
void hud_wingman_status_clear_slot(int wing, int slot);

// Mission start, per-frame update, page-in and drawing of the wingmen status
// gauge (31).
void hud_wingman_status_init();
void hud_wingman_status_update();
void hud_wingman_status_page_in();
void hud_wingman_status_draw();

// A slot of the gauge (gauge wing, position) shows its ship dead or departed.
void hud_wingman_status_set_dead(int wing, int slot);
void hud_wingman_status_set_departed(int wing, int slot);

// A ship created from the mission takes its wingman-status slot (nothing for
// a ship without a wing on the gauge).
void hud_wingman_assign_ship(int shipnum);

#endif

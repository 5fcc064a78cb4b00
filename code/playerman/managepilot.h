/*
 * Pilot management: the pilot and squadron image lists and saving the
 * current pilot.
 */
#ifndef PLAYERMAN_MANAGEPILOT_H
#define PLAYERMAN_MANAGEPILOT_H

#include "globalincs/pstypes.h"
#include "playerman/player.h"

// Lists the pilot images ("*.pcx" in data/players/images, at most 64).
void pilot_list_images();

// Lists the squadron images ("*.pcx" in data/players/squads, at most 64).
void pilot_list_squad_images();

// Writes the pilot file of pl (null: the current pilot), asking to retry,
// ignore or quit on failure. 0 when written.
int pilot_save_with_retry(player *pl);

// Sets the player's squadron name (at most 32 characters) and image.
void pilot_set_squad_name(player *pl, const char *name);
void pilot_set_squad_image(player *pl, const char *image);

#endif

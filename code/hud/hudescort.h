/*
 * The escort list gauge.
 */
#ifndef HUD_HUDESCORT_H
#define HUD_HUDESCORT_H

#include "globalincs/pstypes.h"

// Rebuilds the escort list from every flagged ship by priority.
void hud_escort_rebuild(int show);

// Empties the escort list.
void hud_escort_clear();
struct object;
// Puts the ship object on the list (quiet: without the HUD's notice); a ship
// already on it stays once.
void hud_escort_add_ship(object *objp, int quiet);
// Adds the object to the list, or removes it when it is on it.
void hud_escort_add_or_remove(int objnum, int quiet);
// Targets the next ship of the list.
void hud_escort_target_next_entry();

// Mission start: the escort list's frames; per frame: its update; its
// drawing (gauge 17); page-in.
void hud_escort_load_frames();
void hud_escort_frame();
void hud_escort_render();
void hud_escort_page_in();

// The number of entries of the escort list.
int hud_escort_num_ships();
// The object number of entry index; -1 when the entry's ship is gone.
int hud_escort_ship_objnum(int index);

#endif

/*
 * The escort list gauge (gauge 17): the ships the player is told to watch,
 * ordered by escort priority (then name, case ignored), cut to the layout's
 * maximum; in a dogfight game the players ordered by kills instead. Each
 * row blinks while its ship's hull flash runs.
 *
 * Invariants callers rely on:
 * - At most MAX_COMPLETE_ESCORT_LIST entries; the first
 *   hud_escort_num_ships() are in use. An entry keeps the object's signature so a reused object
 *   number is caught (hud_escort_ship_objnum).
 * - Rebuilding and merging keep the hit flashes of ships that stay listed.
 */
#ifndef HUD_HUDESCORT_H
#define HUD_HUDESCORT_H

#include "globalincs/pstypes.h"
#include "hud/hudshield.h"

#define MAX_COMPLETE_ESCORT_LIST 20

struct escort_info {
    int objnum;
    int obj_signature;  // -99 in an empty slot
    int priority;
    short np_id;        // net player id in a dogfight list, else -1
    hud_shield_hit_state hit;  // slots 0-3 shield quadrants, 4 the hull
};

// Rebuilds the escort list from every flagged ship by priority; a nonzero
// show lets the gauge be drawn from now on.
void hud_escort_rebuild(int show);
// Empties the list; ship escort flags stay, so the next gather lists them.
void hud_escort_clear();
struct object;
// Puts the ship object on the list, flagging it (quiet: without the full
// message and sound); a ship already on it stays once. A ship that does not
// fit in the gathered candidates is refused with the full message.
void hud_escort_add_ship(object *objp, int quiet);
// Takes the ship with the object's signature off the list and clears its
// escort flag; nothing for a ship not listed.
void hud_escort_remove_ship(int objnum);
// Adds the object to the list, or removes it when it is on it; a non-ship is
// refused (with the refusal sound unless quiet).
void hud_escort_add_or_remove(int objnum, int quiet);
// Targets the next ship of the list (refusal sound on an empty list).
void hud_escort_target_next_entry();
// A listed ship was hit on a shield quadrant (0..3) or the hull (-1): its
// row's flash slot runs 1400 ms and the gauge pops up.
void hud_escort_ship_hit(object *objp, int quadrant);
// The number of entries.
int hud_escort_num_ships();
// The object number of entry index while the object still carries the
// listed signature; -1 otherwise.
int hud_escort_ship_objnum(int index);
// Network players in a dogfight list.
void hud_escort_ensure_net_player(short player_id);
void hud_escort_remove_net_player(short player_id);

// Mission start: the escort list's frames; per frame: drops entries that are
// gone; its drawing (gauge 17); page-in.
void hud_escort_load_frames();
void hud_escort_frame();
void hud_escort_render();
void hud_escort_page_in();

#endif

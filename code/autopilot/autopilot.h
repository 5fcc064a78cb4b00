/*
 * Nav points and the autopilot.
 *
 * Up to eight nav points, each on a waypoint of a waypoint list or on a
 * ship, used from slot 0 upward (deleting one moves the later ones down).
 * The autopilot flies the player's ship and every ship marked for nav carry
 * toward the selected nav point under time compression.
 *
 * Invariants callers rely on:
 * - Names are matched without regard to case; the first slot of a name wins.
 * - A nav point without a target, or on a waypoint outside its list, has no
 *   position: it is never marked visited, never drawn and the autopilot
 *   will not fly to it. A selection resting on such a slot (or on a free one,
 *   after deletions) counts as no selection.
 */
#ifndef AUTOPILOT_AUTOPILOT_H
#define AUTOPILOT_AUTOPILOT_H

#include "globalincs/pstypes.h"

struct vec3d;

// Per game-play frame: the bookkeeping (every 250 ms of the program's timer)
// and, while engaged, the time-compression steps of the trip.
void autopilot_frame();

// Level start: empties the nav points, autopilot off, nothing selected.
void nav_level_init();

#define MAX_NAVPOINTS 8

// nav_point.flags bits; 0 marks a free slot.
#define NAV_ON_WAYPOINT 0x1
#define NAV_ON_SHIP 0x2
#define NAV_HIDDEN 0x4
#define NAV_RESTRICTED 0x8
#define NAV_VISITED 0x100

// One nav point, on a waypoint of a list or on a ship.
struct nav_point {
    char name[32];
    int flags;
    void *nav_target;    // the waypoint_list or the ship record; null none
    int waypoint_index;  // within the list, from 1; 0 on a ship
};

// The mission's nav points, used from slot 0 upward.
extern nav_point Nav_points[MAX_NAVPOINTS];

// The position of a nav point (its waypoint, or its ship's object); null
// for a free slot, a missing target or a waypoint outside its list.
const vec3d *nav_get_position(const nav_point *np);

// Index of the selected nav point, -1 none.
extern int Nav_current;
// True while the autopilot flies the player.
extern bool Autopilot_engaged;

// Selects the next usable (placed, neither hidden nor restricted) nav point
// after the current one, wrapping; false (selection kept) when there is none
// or while the autopilot is engaged.
bool nav_select_next();
// False with nothing selected, while gliding, within 1000 m of the nav point
// or with a hostile ship within 5000 m of the player.
bool autopilot_can_start();
// Engages the autopilot (nothing when autopilot_can_start is false): the AI
// flies the player and the carried ships there, weapons locked.
void autopilot_start();
// Disengages: time compression back to 1 and unlocked, the autopilot's
// goals, weapon locks and speed caps taken from the carried ships.
void autopilot_end();

// ---- the operations behind the mission language's nav operators ----------
// Each change returns false and changes nothing when no nav point has the
// name (or, for the two adds, when all eight slots are in use).

// A new nav point on point number point (from 1; 0 counts as 1) of the
// waypoint list list_name (the last list of that name; none: no target).
// False, too, for a point outside the list.
bool nav_add_waypoint(const char *name, const char *list_name, int point, int extra_flags);
// A new nav point on the ship in use named ship_name (the last one; none:
// no target).
bool nav_add_ship(const char *name, const char *ship_name, int extra_flags);
// Removes the nav point; the later ones move down one slot. The selection
// index is left where it is.
bool nav_delete(const char *name);
bool nav_hide(const char *name);
bool nav_unhide(const char *name);
bool nav_restrict(const char *name);
bool nav_unrestrict(const char *name);
bool nav_set_visited(const char *name);
bool nav_unset_visited(const char *name);
// Whether the named nav point was visited; false for an unknown name.
bool nav_is_visited(const char *name);
// Whole metres from the player's ship to the named nav point; 0 for an
// unknown name or a nav point without a position.
unsigned int nav_distance_to(const char *name);

#endif

/*
 * Nav points and the autopilot.
 */
#ifndef AUTOPILOT_AUTOPILOT_H
#define AUTOPILOT_AUTOPILOT_H

#include "globalincs/pstypes.h"

struct vec3d;

// Per game-play frame: starts, runs and ends the autopilot.
void autopilot_frame();

// Level start: empties the nav points, autopilot off.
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
// for a free slot or a missing target.
const vec3d *nav_get_position(const nav_point *np);

// Index of the selected nav point, -1 none.
extern int Nav_current;
// True while the autopilot flies the player.
extern bool Autopilot_engaged;
// Selects the next usable nav point; false when none can be selected.
bool nav_select_next();
// True when the autopilot may engage now.
bool autopilot_can_start();
// Engages / disengages the autopilot.
void autopilot_start();
void autopilot_end();

#endif

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "autopilot/autopilot.h"

#include "mission/missionparse.h"
#include "object/object.h"
#include "ship/ship.h"

void autopilot_frame()
{
    ENGINE_STUB();
}

void nav_level_init()
{
    ENGINE_STUB();
}

nav_point Nav_points[MAX_NAVPOINTS];

const vec3d *nav_get_position(const nav_point *np)
{
    ENGINE_STUB();
    if (!np) {
        return nullptr;
    }
    if (np->flags & NAV_ON_WAYPOINT) {
        const waypoint_list *list = static_cast<const waypoint_list *>(np->nav_target);
        if (!list || np->waypoint_index < 1 || np->waypoint_index > list->count ||
            np->waypoint_index > MAX_WAYPOINTS_PER_LIST) {
            return nullptr;
        }
        return &list->waypoints[np->waypoint_index - 1];
    }
    if (np->flags & NAV_ON_SHIP) {
        const ship *shipp = static_cast<const ship *>(np->nav_target);
        if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
            return nullptr;
        }
        return &obj_array[shipp->objnum].pos;
    }
    return nullptr;
}

int Nav_current = -1;
bool Autopilot_engaged = false;

bool nav_select_next()
{
    ENGINE_STUB();
    return false;
}

bool autopilot_can_start()
{
    ENGINE_STUB();
    return false;
}

void autopilot_start()
{
    ENGINE_STUB();
    Autopilot_engaged = true;
}

void autopilot_end()
{
    ENGINE_STUB();
    Autopilot_engaged = false;
}

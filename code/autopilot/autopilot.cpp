// Nav points, their selection and the autopilot that flies the player (and
// the ships marked for nav carry) to the selected one.

#include "autopilot/autopilot.h"
#include "autopilot/autopilot_internal.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "physics/physics.h"
#include "ship/ship.h"

#include <climits>
#include <cstring>
#include <strings.h>

// A slot is free exactly when its flags are 0, and deleting moves later entries down, so a pointer
// or index into this table is good only until the next deletion. Scripts address entries by name,
// the player's selection by slot number. autopilot_frame drives the rest: it refreshes the table
// at intervals and, while a trip runs, sets the time compression from the distance left.
// autopilot_start and autopilot_end must pair up, since the second undoes the locks, speed caps
// and goals of the first.
nav_point Nav_points[MAX_NAVPOINTS];
int Nav_current = -1;
bool Autopilot_engaged = false;
float Autopilot_compression_scale = 18000.0f;
unsigned int Autopilot_start_distance = 0;

// Program-timer reading (ms) of the last bookkeeping run.
static uint32_t Nav_check_ms = 0;

#define NAV_BOOKKEEPING_INTERVAL_MS 250u
#define AUTOPILOT_ARRIVAL_DIST 1000.0f
#define AUTOPILOT_HOSTILE_DIST 5000.0f
#define NAV_VISITED_DIST 999u
// No carried ship: the cap the compression steps are scaled from.
#define AUTOPILOT_NO_SPEED_CAP 1000000.0f
// Goals given by the autopilot carry the order source, like a wing order.
#define AUTOPILOT_GOAL_SOURCE GOAL_SOURCE_ORDER_WING

// ---------------------------------------------------------------- lookups

static nav_point *nav_find(const char *name)
{
    if (!name) {
        return nullptr;
    }
    // Names are compared without case, and of several entries with the same name the first slot is
    // the one changed, deleted or measured.
    for (nav_point &np : Nav_points) {
        if (np.flags && !strcasecmp(np.name, name)) {
            return &np;
        }
    }
    return nullptr;
}

// The last waypoint list of that name; -1 none.
static int waypoint_list_index(const char *name)
{
    int found = -1;
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_waypoint_lists && i < MAX_WAYPOINT_LISTS; i++) {
        if (!strcasecmp(Waypoint_lists[i].name, name)) {
            found = i;
        }
    }
    return found;
}

// Checks placement and visibility only; whether the target has a position is left to nav_selected.
static bool nav_is_usable(const nav_point &np)
{
    return (np.flags & (NAV_ON_WAYPOINT | NAV_ON_SHIP)) && !(np.flags & (NAV_HIDDEN | NAV_RESTRICTED));
}

// The pointer leads into the live waypoint or object array, so for a ship it follows the ship's
// movement. Null means that there is no target or no place to read.
const vec3d *nav_get_position(const nav_point *np)
{
    if (!np) {
        return nullptr;
    }
    if (np->flags & NAV_ON_WAYPOINT) {
        const waypoint_list *list = static_cast<const waypoint_list *>(np->nav_target);
        if (!list || np->waypoint_index < 1 || np->waypoint_index > list->count ||
            np->waypoint_index > MAX_WAYPOINTS_PER_LIST) {
            return nullptr;
        }
        // Waypoint numbers start at 1, so number 1 reads element 0.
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

// Distance from the player's ship to the nav point; false when either has
// no position.
static bool nav_distance(const nav_point &np, float *dist)
{
    const vec3d *pos = nav_get_position(&np);
    if (!pos || !player_obj) {
        return false;
    }
    *dist = vec3d_dist_quick(&player_obj->pos, pos);
    return true;
}

// Whole metres, negative taken as 0.
static unsigned int whole_metres(float dist)
{
    // Written as a negated test so that a NaN also ends up as 0.
    if (!(dist > 0.0f)) {
        return 0;
    }
    // Converting a float beyond the unsigned range is undefined, so such distances are capped
    // first. The fraction is cut off: 999.9 becomes 999.
    if (dist >= 4294967295.0f) {
        return UINT_MAX;
    }
    return (unsigned int)dist;
}

// The selected nav point while it can be flown to: placed and with a
// position. A selection left on an emptied slot or a nav point without a
// target counts as none.
static const nav_point *nav_selected()
{
    if (Nav_current < 0 || Nav_current >= MAX_NAVPOINTS) {
        return nullptr;
    }
    const nav_point &np = Nav_points[Nav_current];
    if (!(np.flags & (NAV_ON_WAYPOINT | NAV_ON_SHIP)) || !nav_get_position(&np)) {
        return nullptr;
    }
    return &np;
}

// ---------------------------------------------------------------- table

void nav_level_init()
{
    std::memset(Nav_points, 0, sizeof(Nav_points));
    Autopilot_engaged = false;
    Nav_current = -1;
    Nav_check_ms = (uint32_t)timer_milliseconds();
}

static nav_point *nav_free_slot()
{
    for (nav_point &np : Nav_points) {
        if (np.flags == 0) {
            return &np;
        }
    }
    return nullptr;
}

bool nav_add_waypoint(const char *name, const char *list_name, int point, int extra_flags)
{
    // Every check comes before the slot is cleared, so a refused call leaves the table as it was.
    nav_point *np = nav_free_slot();
    if (!np || !name) {
        return false;
    }
    // Point 0 is accepted as another way to name the first point.
    if (point == 0) {
        point = 1;
    }
    const int list = waypoint_list_index(list_name);
    // A point outside its list would be read past the list's points.
    if (point < 1 || (list >= 0 && (point > Waypoint_lists[list].count || point > MAX_WAYPOINTS_PER_LIST))) {
        return false;
    }
    std::memset(np, 0, sizeof(*np));
    SAFE_STRCPY(np->name, name);
    np->flags = extra_flags | NAV_ON_WAYPOINT;
    // An unknown list still makes an entry, but with a null target, so it has no position and
    // cannot be flown to.
    np->nav_target = list >= 0 ? &Waypoint_lists[list] : nullptr;
    np->waypoint_index = point;
    return true;
}

bool nav_add_ship(const char *name, const char *ship_name, int extra_flags)
{
    nav_point *np = nav_free_slot();
    if (!np || !name) {
        return false;
    }
    ship *target = nullptr;
    if (ship_name) {
        // Only ships with an object are looked at, so the name of a ship that is not in the
        // mission yet gives an entry without a target. If several match, the last one is taken.
        for (ship &s : Ships) {
            if (s.objnum != -1 && !strcasecmp(s.ship_name, ship_name)) {
                target = &s;
            }
        }
    }
    std::memset(np, 0, sizeof(*np));
    SAFE_STRCPY(np->name, name);
    np->flags = extra_flags | NAV_ON_SHIP;
    np->nav_target = target;
    np->waypoint_index = 0;
    return true;
}

// Closes the gap by copying each later entry one slot down and clearing the last slot, so the
// order of the remaining entries is kept.
static void nav_delete_slot(int slot)
{
    for (int i = slot; i < MAX_NAVPOINTS - 1; i++) {
        Nav_points[i] = Nav_points[i + 1];
    }
    std::memset(&Nav_points[MAX_NAVPOINTS - 1], 0, sizeof(nav_point));
}

bool nav_delete(const char *name)
{
    nav_point *np = nav_find(name);
    if (!np) {
        return false;
    }
    nav_delete_slot((int)(np - Nav_points));
    return true;
}

// Callers pass only the hidden, restricted and visited bits. Clearing one of the placement bits
// here could bring the flags to 0 and free the slot.
static bool nav_change_flag(const char *name, int flag, bool set)
{
    nav_point *np = nav_find(name);
    if (!np) {
        return false;
    }
    if (set) {
        np->flags |= flag;
    } else {
        np->flags &= ~flag;
    }
    return true;
}

bool nav_hide(const char *name)
{
    return nav_change_flag(name, NAV_HIDDEN, true);
}

bool nav_unhide(const char *name)
{
    return nav_change_flag(name, NAV_HIDDEN, false);
}

bool nav_restrict(const char *name)
{
    return nav_change_flag(name, NAV_RESTRICTED, true);
}

bool nav_unrestrict(const char *name)
{
    return nav_change_flag(name, NAV_RESTRICTED, false);
}

bool nav_set_visited(const char *name)
{
    return nav_change_flag(name, NAV_VISITED, true);
}

bool nav_unset_visited(const char *name)
{
    return nav_change_flag(name, NAV_VISITED, false);
}

bool nav_is_visited(const char *name)
{
    const nav_point *np = nav_find(name);
    return np && (np->flags & NAV_VISITED);
}

unsigned int nav_distance_to(const char *name)
{
    const nav_point *np = nav_find(name);
    float dist = 0.0f;
    if (!np || !nav_distance(*np, &dist)) {
        return 0;
    }
    return whole_metres(dist);
}

bool nav_select_next()
{
    // The destination is fixed during a trip, because goals and start distance were set for it.
    if (Autopilot_engaged) {
        return false;
    }
    // A selection left on an emptied or target-less slot counts as none.
    const int start = nav_selected() ? Nav_current : -1;
    // Without a selection every slot is tried from 0 up. With one, the search wraps and leaves out
    // the selected slot itself: in a table of 8 with slot 6 selected it tries 7, 0, 1 and on to 5.
    // False therefore also means that the current point is the only usable one.
    for (int step = 1; step < MAX_NAVPOINTS + (start < 0 ? 1 : 0); step++) {
        const int slot = start < 0 ? step - 1 : (start + step) % MAX_NAVPOINTS;
        if (nav_is_usable(Nav_points[slot])) {
            Nav_current = slot;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- autopilot

static bool ship_is_carried(const ship &s)
{
    if (s.objnum < 0) {
        return false;
    }
    if (s.flags2 & SHIP2_NAV_CARRY_STATUS) {
        return true;
    }
    return s.wingnum >= 0 && s.wingnum < MAX_WINGS && (Wings[s.wingnum].flags & WF_NAV_CARRY);
}

static ai_info *ship_ai(const ship &s)
{
    return (s.ai_index >= 0 && s.ai_index < MAX_AI_INFO) ? &Ai_info[s.ai_index] : nullptr;
}

// Serves both as the start condition and, through nav_bookkeeping, as the condition for flying on.
// Adding a rule here therefore also ends running trips that break it.
bool autopilot_can_start()
{
    const nav_point *np = nav_selected();
    if (!np || !player_obj) {
        return false;
    }
    if (player_obj->phys_info.flags & PF_GLIDING) {
        return false;
    }
    float dist = 0.0f;
    // The same 1000 metre limit ends a trip: once the player is nearer than that, the next
    // bookkeeping run finds this false and stops the autopilot.
    if (!nav_distance(*np, &dist) || dist < AUTOPILOT_ARRIVAL_DIST) {
        return false;
    }
    const ship *player_shipp = ship_of_object(player_obj);
    if (!player_shipp) {
        return false;
    }
    // The used list is circular with obj_used_list as its sentinel, so the walk ends when it is
    // back there.
    for (const object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
        if (objp->type != OBJ_SHIP) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        // What counts is whether the other ship's team attacks the player's, not the reverse.
        if (shipp && iff_attacks(shipp->team, player_shipp->team) &&
            vec3d_dist_quick(&player_obj->pos, &objp->pos) < AUTOPILOT_HOSTILE_DIST) {
            return false;
        }
    }
    return true;
}

// Sets the waypoint-list index of every "Waypoints once" goal to the list
// its target names (unchanged when no list has that name).
static void goals_set_waypoint_lists(ai_goal *goals)
{
    for (int i = 0; i < MAX_AI_GOALS; i++) {
        if (goals[i].mode != GOAL_WAYPOINTS_ONCE) {
            continue;
        }
        const int list = waypoint_list_index(goals[i].target_name);
        if (list >= 0) {
            goals[i].wp_index = list;
        }
    }
}

void autopilot_start()
{
    if (!autopilot_can_start()) {
        return;
    }
    const nav_point *np = nav_selected();
    Autopilot_engaged = true;
    player_ai_controlled = 1;
    // The trip begins at normal time; autopilot_frame raises the compression as distance is
    // covered.
    game_set_time_compression(1.0f, 0.0f);
    game_set_time_compression_lock(1);

    // The slowest carried ship sets the pace, so that the group stays together.
    float cap = AUTOPILOT_NO_SPEED_CAP;
    for (const ship &s : Ships) {
        if (ship_is_carried(s) && s.ship_class >= 0 && s.ship_class < Num_ship_classes) {
            const float top = Ship_classes[s.ship_class].max_velocity.z;
            if (top < cap) {
                cap = top;
            }
        }
    }
    // 0.9 x the slowest top speed, in steps that keep whole speeds exact.
    cap = cap * 9.0f / 10.0f;
    // Stretches the compression steps in proportion to speed. A slowest ship of 70 gives a cap of
    // 63 and a scale of 1.26, so the first step comes at 400 * 1.26 = 504 metres. Without a
    // carried ship the scale is 900000 / 50 = 18000.
    Autopilot_compression_scale = cap / 50.0f;

    const bool on_waypoint = (np->flags & NAV_ON_WAYPOINT) != 0;
    const int mode = on_waypoint ? GOAL_WAYPOINTS_ONCE : GOAL_FLY_TO_SHIP;
    // The target can be read without a null check, because autopilot_can_start has already found a
    // position through it.
    const char *target_name = on_waypoint ? static_cast<const waypoint_list *>(np->nav_target)->name
                                          : static_cast<const ship *>(np->nav_target)->ship_name;

    for (ship &s : Ships) {
        ai_info *aip = ship_ai(s);
        if (!ship_is_carried(s) || !aip) {
            continue;
        }
        // Weapons stay locked and earlier goals are dropped for the trip; autopilot_end unlocks
        // the weapons but does not bring the old goals back.
        s.flags2 |= SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED;
        ai_clear_ship_goals(aip);
        aip->waypoint_speed_cap = (int)cap;
        // Members of a wing get no order of their own here; wings marked for carry are ordered as
        // a whole below.
        if (s.wingnum < 0) {
            ai_add_ship_goal_order(AUTOPILOT_GOAL_SOURCE, mode, -1, target_name, aip);
        }
    }
    for (int w = 0; w < MAX_WINGS; w++) {
        if (!(Wings[w].flags & WF_NAV_CARRY)) {
            continue;
        }
        ai_clear_wing_goals(w);
        ai_add_wing_goal_order(AUTOPILOT_GOAL_SOURCE, mode, 1, target_name, w);
        if (on_waypoint) {
            goals_set_waypoint_lists(Wings[w].ai_goals);
        }
    }
    // Runs after both order loops so that goals from either are covered. The lookup takes the last
    // list of a name, just as nav_add_waypoint did, so a duplicated name leads to the same list.
    for (ship &s : Ships) {
        ai_info *aip = ship_ai(s);
        if (ship_is_carried(s) && aip) {
            goals_set_waypoint_lists(aip->goals);
        }
    }
    float dist = 0.0f;
    // Taken once as the reference for the whole trip: autopilot_frame gets the distance covered by
    // subtracting what is left.
    nav_distance(*np, &dist);
    Autopilot_start_distance = whole_metres(dist);
}

static bool autopilot_goal_mode(int mode)
{
    return mode == GOAL_WAYPOINTS_ONCE || mode == GOAL_FLY_TO_SHIP;
}

// Works from the carry marks just as autopilot_start does, so the marks are expected to stay
// unchanged during a trip.
void autopilot_end()
{
    Autopilot_engaged = false;
    game_set_time_compression(1.0f, 0.0f);
    game_set_time_compression_lock(0);
    player_ai_controlled = 0;

    for (ship &s : Ships) {
        ai_info *aip = ship_ai(s);
        if (!ship_is_carried(s) || !aip) {
            continue;
        }
        s.flags2 &= ~(SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED);
        aip->waypoint_speed_cap = -1;
        for (int i = 0; i < MAX_AI_GOALS; i++) {
            // Goals are recognized by mode alone, so any other goal of these two kinds on a
            // carried ship goes as well.
            if (autopilot_goal_mode(aip->goals[i].mode)) {
                ai_goal_clear_slot(aip, i);
            }
        }
    }
    for (int w = 0; w < MAX_WINGS; w++) {
        if (!(Wings[w].flags & WF_NAV_CARRY)) {
            continue;
        }
        for (ai_goal &g : Wings[w].ai_goals) {
            if (autopilot_goal_mode(g.mode)) {
                // Wing goals have no owning ai_info to pass to ai_goal_clear_slot, so their fields
                // are reset by hand.
                g.signature = -1;
                g.mode = -1;
                g.priority = -1;
                g.flags = 0;
            }
        }
    }
}

// The bookkeeping: ends the autopilot when it may no longer fly, drops nav
// points whose ship is gone and marks the ones the player reached.
static void nav_bookkeeping()
{
    // Must come before the deletions: when the destination ship is gone the trip ends here, while
    // the selected slot still holds that entry and not the one that moves into its place.
    if (Autopilot_engaged && !autopilot_can_start()) {
        autopilot_end();
    }
    // The slot that moves into a deleted one is looked at on the next run.
    for (int slot = 0; slot < MAX_NAVPOINTS; slot++) {
        const nav_point &np = Nav_points[slot];
        // Entries that never had a target are kept; only a ship that was found and has since lost
        // its object is dropped.
        if ((np.flags & NAV_ON_SHIP) && np.nav_target && static_cast<const ship *>(np.nav_target)->objnum == -1) {
            nav_delete_slot(slot);
        }
    }
    for (nav_point &np : Nav_points) {
        float dist = 0.0f;
        // Hidden and restricted points are marked too. Up to 999 whole metres means any distance
        // under 1000, the same range in which the autopilot stops.
        if (np.nav_target && (np.flags & (NAV_ON_WAYPOINT | NAV_ON_SHIP)) && nav_distance(np, &dist) &&
            whole_metres(dist) <= NAV_VISITED_DIST) {
            np.flags |= NAV_VISITED;
        }
    }
}

// The compression of this frame of the trip: speeding up over the first
// part, slowing down near the end (the slow-down wins); 0 keeps the current.
static float autopilot_compression_step(int covered, unsigned int remaining, float scale)
{
    const float t = (float)covered;
    const float d = (float)remaining;
    float value = 0.0f;
    // With a scale of 1.26, 1100 metres covered lies between 1008 and 1512 and gives 4. Past 3500
    // * scale (4410) this part sets nothing, so the last value reached stays in force for the
    // middle of the trip.
    if (t < 3500.0f * scale) {
        // The step to 64 needs more than 30000 metres left, a fixed distance that the scale does
        // not stretch; with less left the value stays at 32.
        if (t >= 3000.0f * scale && remaining > 30000u) {
            value = 64.0f;
        } else if (t >= 2000.0f * scale) {
            value = 32.0f;
        } else if (t >= 1600.0f * scale) {
            value = 16.0f;
        } else if (t >= 1200.0f * scale) {
            value = 8.0f;
        } else if (t >= 800.0f * scale) {
            value = 4.0f;
        } else if (t >= 400.0f * scale) {
            value = 2.0f;
        }
    }
    // Overrides the first part on short trips. With a scale of 1.26 and 6000 metres left, between
    // 5040 and 6300, the result is 16 whatever was chosen above. Below 1000 * scale nothing is set
    // here.
    if (d <= 7000.0f * scale) {
        if (d >= 5000.0f * scale) {
            value = 32.0f;
        } else if (d >= 4000.0f * scale) {
            value = 16.0f;
        } else if (d >= 3000.0f * scale) {
            value = 8.0f;
        } else if (d >= 2000.0f * scale) {
            value = 4.0f;
        } else if (d >= 1000.0f * scale) {
            value = 2.0f;
        }
    }
    return value;
}

void autopilot_frame()
{
    const uint32_t now = (uint32_t)timer_milliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967200 to 100
    // it gives 196. The bookkeeping also runs without a trip, since visited marks and lost ships
    // matter then too.
    if (now - Nav_check_ms > NAV_BOOKKEEPING_INTERVAL_MS) {
        Nav_check_ms = now;
        nav_bookkeeping();
    }
    // Tested after the bookkeeping, which may just have ended the trip and set the compression
    // back to 1.
    if (!Autopilot_engaged) {
        return;
    }
    const nav_point *np = nav_selected();
    float dist = 0.0f;
    if (!np || !nav_distance(*np, &dist)) {
        return;
    }
    const unsigned int remaining = whole_metres(dist);
    // Signed and wider than the operands, because the player can be farther away than at the
    // start: 10000 - 10500 must give -500, not a huge unsigned number. A negative value reaches no
    // speed-up step.
    const long long covered = (long long)Autopilot_start_distance - (long long)remaining;
    const int covered_clamped =
        covered > INT_MAX ? INT_MAX : (covered < INT_MIN ? INT_MIN : (int)covered);
    const float value = autopilot_compression_step(covered_clamped, remaining, Autopilot_compression_scale);
    if (value > 0.0f) {
        game_set_time_compression(value, 0.0f);
    }
}

// Wings as the ship module keeps them, the list of ships that left the
// mission, and the order text of a wingman.

#include "ship/ship.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "ship/ship_internal.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Records ships that left the mission, takes ships out of wings, resolves wing and reinforcement
// names, and puts a ship's current order into words. The state lives in global tables such as
// Exited_ships, Wings, Ships and Arrival_list, which the functions scan from the front, giving -1
// when a name has no match. Removing a ship can also end its wing: when no ship is present, no
// wave is left and the totals agree, the wing is marked gone and logged. The order text is built
// in the caller's buffer from the first AI goal.
int Starting_wings[MAX_STARTING_WINGS] = {-1, -1, -1};
int Squadron_wings[MAX_SQUADRON_WINGS] = {-1, -1, -1, -1, -1};
int TVT_wings[MAX_TVT_WINGS] = {-1, -1};

// ------------------------------------------------------------ exited ships

void ship_add_exited_ship(const ship *shipp, int reason)
{
    if (!shipp) {
        return;
    }
    int entry;
    if (Num_exited_ships < MAX_EXITED_SHIPS) {
        entry = Num_exited_ships++;
    } else {
        // Full: the one that left first makes room (the lowest index on a tie).
        entry = 0;
        // Once entries have been reused the table is no longer in time order, so all of it is
        // scanned.
        for (int i = 1; i < MAX_EXITED_SHIPS; i++) {
            if (Exited_ships[i].time < Exited_ships[entry].time) {
                entry = i;
            }
        }
    }
    exited_ship_entry *e = &Exited_ships[entry];
    // A reused entry still holds the older ship, so it is wiped before the new values go in.
    memset(e, 0, sizeof(*e));
    SAFE_STRCPY(e->ship_name, shipp->ship_name);
    const object *objp =
        (shipp->objnum >= 0 && shipp->objnum < MAX_OBJECTS) ? &obj_array[shipp->objnum] : nullptr;
    // A ship without a valid object is still recorded, with signature -1 and hull 0.
    e->obj_signature = objp ? objp->signature : -1;
    e->ship_class = shipp->ship_class;
    e->team = shipp->team;
    // This sets the whole word, so it has to come before the flags added below.
    e->flags = reason;
    e->time = mission_time;
    e->hull_strength = objp ? (int)objp->hull_strength : 0;
    if (shipp->flags & SHIP_RED_ALERT_CARRY) {
        e->flags |= SEF_RED_ALERT_CARRY;
    }
    if (shipp->flags & SHIP_CARGO_REVEALED) {
        e->flags |= SEF_CARGO_KNOWN;
        e->cargo_revealed_time = shipp->time_cargo_revealed;
    } else {
        e->cargo_revealed_time = 0;
    }
    if (shipp->time_first_tagged > 0) {
        e->flags |= SEF_BEEN_TAGGED;
    }
    e->cargo1 = shipp->cargo1;
}

// Ignores case. The index is good only until a full table reuses that entry.
int ship_find_exited_ship_by_name(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_exited_ships && i < MAX_EXITED_SHIPS; i++) {
        if (!strcasecmp(Exited_ships[i].ship_name, name)) {
            return i;
        }
    }
    return -1;
}

// ------------------------------------------------------------------ wings

void ship_remove_from_wing(int shipnum, wing_record *wingp)
{
    // Leaving when no ship is present also keeps a repeated call from logging the wing as gone
    // twice.
    if (!wingp || wingp->present_count < 1) {
        return;
    }
    const int count = wingp->present_count < MAX_SHIPS_PER_WING ? wingp->present_count : MAX_SHIPS_PER_WING;
    int pos = -1;
    for (int i = 0; i < count; i++) {
        if (wingp->ships[i] == shipnum) {
            pos = i;
            break;
        }
    }
    if (pos < 0) {
        return;
    }
    // Closes the gap and keeps the order: taking 7 out of {4, 7, 9} gives {4, 9, -1} with a count
    // of 2.
    for (int i = pos; i < count - 1; i++) {
        wingp->ships[i] = wingp->ships[i + 1];
    }
    wingp->ships[count - 1] = -1;
    wingp->present_count = count - 1;
    if (wingp->present_count > 0) {
        return;
    }

    // A wing that is leaving sends no further waves, so its current wave counts as the last one.
    if (wingp->flags & (WF_WING_DEPARTING | WF_DEPARTURE_ORDERED)) {
        wingp->wave = wingp->waves;
    }
    if (wingp->wave < wingp->waves) {
        return;  // more waves may still come
    }
    // The caller must have counted this ship as destroyed or departed already. With 6 arrived, 4
    // destroyed and 1 departed the sum is 5, and the wing is not marked gone.
    if (wingp->destroyed_total + wingp->departed_total != wingp->arrived_total) {
        return;
    }
    wingp->flags |= WF_WING_GONE;
    wingp->gone_time = mission_time;
    const int team = (shipnum >= 0 && shipnum < MAX_SHIPS) ? Ships[shipnum].team : -1;
    // One departed ship is enough for the departed entry: 5 destroyed of 6 arrived is logged as
    // departed.
    const int type = wingp->destroyed_total == wingp->arrived_total ? LOG_WING_DESTROYED : LOG_WING_DEPARTED;
    mission_log_add_entry(type, wingp->name, nullptr, team);
}

int wing_lookup_by_name(const char *name, int include_undefined)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_wings && i < MAX_WINGS; i++) {
        const wing_record *wingp = &Wings[i];
        // With include_undefined a wing counts even while none of its ships is present.
        const bool counts = include_undefined ? wingp->ships_per_wave != 0 : wingp->present_count > 0;
        if (counts && !strcasecmp(wingp->name, name)) {
            return i;
        }
    }
    return -1;
}

int squad_wing_index_by_name(const char *name)
{
    if (!name) {
        return -1;
    }
    // The index refers to a different name table in team games, so it must be used in the same
    // mode.
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM)) {
        for (int i = 0; i < MAX_TVT_WINGS; i++) {
            if (!strcasecmp(name, Tvt_wing_names[i])) {
                return i;
            }
        }
        return -1;
    }
    for (int i = 0; i < MAX_SQUADRON_WINGS; i++) {
        if (!strcasecmp(name, Squadron_wing_names[i])) {
            return i;
        }
    }
    return -1;
}

// The name is tried first as a single arrival, then as a wing, whose team is that of its first
// ship still on the arrival list.
int reinforcement_get_team(int index)
{
    if (index < 0 || index >= Num_reinforcements || index >= MAX_REINFORCEMENTS) {
        return -1;
    }
    const char *name = Reinforcements[index].name;
    const parse_object *pobj = mission_find_arrival_parse_object(name);
    if (pobj) {
        return pobj->team;
    }
    int wingnum = -1;
    for (int i = 0; i < Num_wings && i < MAX_WINGS; i++) {
        if (!strcmp(Wings[i].name, name)) {
            wingnum = i;
            break;
        }
    }
    if (wingnum < 0) {
        return -1;
    }
    // The list is circular with Arrival_list as its head, so coming back to the head ends the
    // walk.
    for (const parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->wing == wingnum) {
            return p->team;
        }
    }
    return -1;
}

void wing_load_squad_logo(wing_record *wingp)
{
    if (!wingp || !wingp->squad_logo[0]) {
        return;
    }
    wingp->squad_logo_bitmap = bm_load_duplicate(wingp->squad_logo);
    if (wingp->squad_logo_bitmap >= 0) {
        // One lock makes the logo's pixels resident for the HUD and the
        // insignia of the wing's ships.
        bm_lock(wingp->squad_logo_bitmap, 16, BMP_TEX_OTHER);
        bm_unlock(wingp->squad_logo_bitmap);
    }
}

// ------------------------------------------------------------- order text

// Index of the lowest set bit of a non-zero word; -1 for 0.
static int lowest_bit(int word)
{
    for (int i = 0; i < 32; i++) {
        if (word & (1 << i)) {
            return i;
        }
    }
    return -1;
}

// Cuts the text to what fits. With a buf_size of 8 and 3 characters used, 4 more fit, because
// strncat adds the terminator itself.
static void append_text(char *buf, int buf_size, const char *text)
{
    const size_t used = strlen(buf);
    if ((int)used + 1 >= buf_size) {
        return;
    }
    strncat(buf, text, (size_t)buf_size - used - 1);
}

// Null means there is no text to show; buf may have been written even then, as in the default case
// below.
char *ship_get_order_text(char *buf, const ship *shipp, int buf_size)
{
    if (!buf || buf_size <= 0 || !shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    const ai_info *aip = &Ai_info[shipp->ai_index];
    const ai_goal *goal = &aip->goals[0];
    if (goal->mode < 0) {
        return nullptr;
    }
    // Modes are bit values while ai_goal_text takes a bit index: mode 8 becomes 3.
    const char *text = ai_goal_text(lowest_bit(goal->mode));
    if (!text) {
        return nullptr;
    }
    snprintf(buf, (size_t)buf_size, "%s", text);
    const char *target = goal->target_name;
    const char *no_orders = XSTR("no orders", 495);

    // The whole word is compared, so a mode with several bits set matches no single-bit case.
    switch (goal->mode) {
    case GOAL_ATTACK_SHIP:
    case GOAL_DOCK:
    case GOAL_UNDOCK:
    case GOAL_GUARD_SHIP:
    case GOAL_DISABLE_SHIP:
    case GOAL_DISARM_SHIP:
    case GOAL_EVADE_SHIP:
    case GOAL_REARM_SHIP:
        if (!target) {
            snprintf(buf, (size_t)buf_size, "%s", no_orders);
        } else {
            append_text(buf, buf_size, target);
        }
        return buf;
    case GOAL_WAYPOINTS:
    case GOAL_WAYPOINTS_ONCE:
        return buf;
    case GOAL_ATTACK_SUBSYS: {
        const ship_subsys *ss = aip->target_subsys;
        if (!ss || !ss->system_info) {
            snprintf(buf, (size_t)buf_size, "%s", no_orders);
        } else {
            // Replaces the goal text written above instead of adding to it.
            snprintf(buf, (size_t)buf_size, XSTR("atk %s %s", 496), target ? target : "",
                     ss->system_info->subobj_name);
        }
        return buf;
    }
    case GOAL_FORM_ON_WING:
    case GOAL_ATTACK_WING:
    case GOAL_GUARD_WING:
        if (!target) {
            snprintf(buf, (size_t)buf_size, "%s", no_orders);
        } else {
            append_text(buf, buf_size, target);
            append_text(buf, buf_size, XSTR("'s Wing", 494));
        }
        return buf;
    case GOAL_FLY_TO_SHIP:
        snprintf(buf, (size_t)buf_size, "%s", "Flying to ship");
        return buf;
    default:
        return nullptr;
    }
}

// The mission log and its scroll-back lines.

#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"

#include "globalincs/alphacolors.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "iff_defs/iff_defs.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// The table starts at its design size; it only grows when a full log holds
// nothing that may be culled.
#define LOG_GROWTH 100

// Records mission events in a table that can grow, and turns them into coloured, wrapped text
// lines for the scroll-back. A new entry passes culling and a room check before it is filled in
// and counted, and a query marks the entry it finds so that culling leaves it in place. Building
// the lines compacts the log, frees the old lines and lays out the entries through a shared
// cursor, Log_line_x. Drawing reads the line store and not the log, so entries added later appear
// only after another build.
static mission_log_entry Log_table[MAX_LOG_ENTRIES];
// Points at Log_table or at a larger heap block. Growth can move the entries and compaction shifts
// them, so a pointer or index to an entry must not be held across an add or a line build.
mission_log_entry *Mission_log = Log_table;
int Num_log_entries = 0;
static int Log_capacity = MAX_LOG_ENTRIES;

log_line Log_lines[MAX_LOG_LINES];
// Counts the finished lines and is also the index of the line being filled. At MAX_LOG_LINES there
// is no line left to fill, hence the bound checks before Log_lines is indexed with it.
int Num_log_lines = 0;

// Class flags whose ships' lost subsystems are not worth showing: support,
// fighter, bomber, escape pod.
#define LOG_HIDDEN_SUBSYS_CLASSES 0x10310

void mission_log_init()
{
    // Only a grown log is on the heap; the static table must not reach free(). Capacity has to
    // drop back together with the pointer, or later adds would run past the static table.
    if (Mission_log != Log_table) {
        free(Mission_log);
        Mission_log = Log_table;
        Log_capacity = MAX_LOG_ENTRIES;
    }
    Num_log_entries = 0;
    memset(Log_table, 0, sizeof(Log_table));
}

static void log_copy_name(char *out, const char *name)
{
    if (!name) {
        out[0] = '\0';
        return;
    }
    // strncpy writes no terminator when the name has 31 or more characters, so the last byte is
    // set by hand. A 40-character name keeps its first 31.
    strncpy(out, name, LOG_NAME_LEN - 1);
    out[LOG_NAME_LEN - 1] = '\0';
}

// Removes every entry that is obsolete and not kept; the rest keep their order.
static void mission_log_compact()
{
    // Compacts in place: kept is the next slot to write and cannot overtake i, so no unread entry
    // is overwritten. With entries A, B (obsolete), C, the copy puts C in slot 1 and the count
    // becomes 2.
    int kept = 0;
    for (int i = 0; i < Num_log_entries; i++) {
        const mission_log_entry &e = Mission_log[i];
        if ((e.flags & MLF_OBSOLETE) && !(e.flags & MLF_KEPT)) {
            continue;
        }
        if (kept != i) {
            Mission_log[kept] = e;
        }
        kept++;
    }
    Num_log_entries = kept;
}

// Marks up to count entries without MLF_KEPT obsolete, oldest first; with
// only_first set, only among the first count positions.
static void mission_log_mark_old(int count, bool only_first)
{
    int marked = 0;
    for (int i = 0; i < Num_log_entries && marked < count; i++) {
        // Kept entries use up positions here without being marked. With count 140 and 100 kept
        // entries among the first 140, just 40 get marked.
        if (only_first && i >= count) {
            break;
        }
        if (!(Mission_log[i].flags & MLF_KEPT)) {
            Mission_log[i].flags |= MLF_OBSOLETE;
            marked++;
        }
    }
}

void mission_log_cull(int type, const char *pname)
{
    // Once a ship is destroyed, its earlier subsystem, disabled and disarmed entries are
    // superseded. They are marked here and stay visible to queries until a compaction drops them;
    // those with MLF_KEPT survive even that.
    if (type == LOG_SHIP_DESTROYED && pname) {
        for (int i = 0; i < Num_log_entries; i++) {
            mission_log_entry &e = Mission_log[i];
            if ((e.type == LOG_SHIP_SUBSYS_DESTROYED || e.type == LOG_SHIP_DISABLED ||
                 e.type == LOG_SHIP_DISARMED) &&
                !strcasecmp(e.primary_name, pname)) {
                e.flags |= MLF_OBSOLETE;
            }
        }
    }
    if (Num_log_entries < LOG_CULL_START) {
        return;
    }
    // The entries already marked obsolete go first. If that brings the log below LOG_CULL_START,
    // no further entry has to be sacrificed.
    mission_log_compact();
    if (Num_log_entries < LOG_CULL_START) {
        return;
    }
    // With 666 entries and none kept, this pass removes the oldest 140 and leaves 526.
    mission_log_mark_old(LOG_CULL_DOORDIE_COUNT, true);
    mission_log_compact();
    // With 700 entries whose first 140 are all kept, the pass above removes nothing. This one
    // skips over them, marks the next 140 entries that are not kept and leaves 560.
    if (Num_log_entries >= LOG_CULL_FURTHER) {
        // The kept entries may fill the first positions: look further on.
        mission_log_mark_old(LOG_CULL_DOORDIE_COUNT, false);
        mission_log_compact();
    }
}

// Room for one more entry: the log only grows past its size when every
// entry left is kept.
static bool mission_log_make_room()
{
    if (Num_log_entries < Log_capacity) {
        return true;
    }
    // The first growth goes from 700 to 800 entries, later ones add another 100 each.
    int capacity = Log_capacity + LOG_GROWTH;
    mission_log_entry *grown = (mission_log_entry *)malloc(sizeof(mission_log_entry) * capacity);
    if (!grown) {
        // On a failed allocation the old table and its capacity are untouched, so the log stays
        // usable and just the new entry is lost.
        return false;
    }
    // The entries must be copied before the old block is freed. The static table is left alone,
    // since mission_log_init returns to it.
    memcpy(grown, Mission_log, sizeof(mission_log_entry) * Num_log_entries);
    if (Mission_log != Log_table) {
        free(Mission_log);
    }
    Mission_log = grown;
    Log_capacity = capacity;
    return true;
}

// Ship slot of a player's ship named by its callsign in multiplayer, -1 when
// the name is no player's; *no_ship is set when the player flies nothing.
static int log_player_ship_by_callsign(const char *name, bool *no_ship)
{
    *no_ship = false;
    if (!game_is_multiplayer()) {
        return -1;
    }
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if (!(np.flags & NPF_CONNECTED) || !np.pilot || strcasecmp(np.pilot->callsign, name)) {
            continue;
        }
        // The object number is checked for range and type before its instance is used, because an
        // instance is an index into Ships only for a ship object.
        if (np.objnum < 0 || np.objnum >= MAX_OBJECTS || obj_array[np.objnum].type != OBJ_SHIP) {
            *no_ship = true;
            return -1;
        }
        return obj_array[np.objnum].instance;
    }
    return -1;
}

// Team of the ship of that name (a player's callsign standing for the
// player's ship in multiplayer); -1 when there is none.
static int log_ship_team(const char *name)
{
    if (!name || !name[0]) {
        return -1;
    }
    bool no_ship = false;
    int shipnum = log_player_ship_by_callsign(name, &no_ship);
    if (no_ship) {
        return Player_ship ? Player_ship->team : -1;
    }
    // Reached in single player and for names that match no connected player's callsign, so
    // ordinary ship names are looked up here.
    if (shipnum < 0) {
        shipnum = ship_find_by_name(name, 0);
    }
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return -1;
    }
    return Ships[shipnum].team;
}

// Fills in the teams and the hidden flag from the current game state. This has to happen when the
// entry is added, because the ship or wing may no longer be found when the lines are built.
static void mission_log_fill_teams(mission_log_entry *e)
{
    switch (e->type) {
    case LOG_SHIP_DESTROYED:
    case LOG_SHIP_ARRIVED:
    case LOG_SHIP_DEPARTED:
    case LOG_SHIP_DOCKED:
    case LOG_SHIP_SUBSYS_DESTROYED:
    case LOG_SHIP_UNDOCKED:
    case LOG_SHIP_DISABLED:
    case LOG_SHIP_DISARMED:
    case LOG_PLAYER_CALLED_FOR_REARM:
    case LOG_SELF_DESTRUCTED: {
        e->primary_team = log_ship_team(e->primary_name);
        // Only these types use the secondary name as a ship: the partner in a docking, or the one
        // credited with the kill.
        if (e->type == LOG_SHIP_DOCKED || e->type == LOG_SHIP_UNDOCKED || e->type == LOG_SHIP_DESTROYED) {
            e->secondary_team = log_ship_team(e->secondary_name);
        }
        int shipnum = ship_find_by_name(e->primary_name, 0);
        if (shipnum >= 0 && shipnum < MAX_SHIPS) {
            const ship &sp = Ships[shipnum];
            if (e->type == LOG_SHIP_SUBSYS_DESTROYED && sp.ship_class >= 0 && sp.ship_class < Num_ship_classes &&
                (Ship_classes[sp.ship_class].flags & LOG_HIDDEN_SUBSYS_CLASSES)) {
                e->flags |= MLF_HIDDEN;
            }
            // A ship that arrives as part of a wing gets no line of its own; wing arrivals have
            // their own entry type, which is shown. The entry remains in the log for queries.
            if (e->type == LOG_SHIP_ARRIVED && sp.wingnum >= 0) {
                e->flags |= MLF_HIDDEN;
            }
        }
        break;
    }
    case LOG_WING_ARRIVED: {
        int wingnum = wing_lookup_by_name(e->primary_name, 1);
        if (wingnum >= 0) {
            // The wing's team is taken from the ship in its first slot. If that slot holds no
            // valid ship, the team stays at -1.
            int shipnum = Wings[wingnum].ships[0];
            if (shipnum >= 0 && shipnum < MAX_SHIPS) {
                e->primary_team = Ships[shipnum].team;
            }
        }
        break;
    }
    case LOG_WING_DESTROYED:
    case LOG_WING_DEPARTED:
        // For these two types the caller passes the team as index, so no wing lookup is needed.
        e->primary_team = e->index;
        break;
    case LOG_WAYPOINTS_DONE:
        e->flags |= MLF_HIDDEN;
        break;
    default:
        break;
    }
}

// Culls, then fills the next free entry (not yet counted); null when the
// log has no room.
static mission_log_entry *mission_log_new_entry(int type, const char *pname, const char *sname, int index,
                                                int flags)
{
    // Culling must come before the slot is chosen: it can lower Num_log_entries, and growing can
    // replace the table.
    mission_log_cull(type, pname);
    if (!mission_log_make_room()) {
        return nullptr;
    }
    mission_log_entry *e = &Mission_log[Num_log_entries];
    // The slot may still hold the remains of an entry that compaction moved or dropped.
    memset(e, 0, sizeof(*e));
    e->type = type;
    log_copy_name(e->primary_name, pname);
    log_copy_name(e->secondary_name, sname);
    e->index = index;
    e->flags = flags;
    e->primary_team = -1;
    e->secondary_team = -1;
    return e;
}

void mission_log_add_entry(int type, const char *pname, const char *sname, int index)
{
    // A client's own events are ignored, as its entries come from the server; recording both would
    // give duplicates.
    if (game_is_multiplayer() && !multi_is_server()) {
        return;
    }
    mission_log_entry *e = mission_log_new_entry(type, pname, sname, index, 0);
    if (!e) {
        return;
    }
    mission_log_fill_teams(e);
    e->time = mission_time;
    Num_log_entries++;
    if (game_is_multiplayer() && multi_is_server()) {
        // Sent after the count has gone up, so the index is that of the new entry and
        // mission_log_entry_at accepts it.
        send_mission_log_entry(Num_log_entries - 1);
    }
}

const mission_log_entry *mission_log_entry_at(int n)
{
    if (!Mission_log || n < 0 || n >= Num_log_entries) {
        return nullptr;
    }
    return &Mission_log[n];
}

void mission_log_add_entry_remote(int type, const char *pname, const char *sname, int index, fix time, int flags)
{
    // The packet is outside input: only known types are taken.
    if (type < LOG_FIRST_TYPE || type > LOG_LAST_TYPE) {
        return;
    }
    // The flags are taken over as sent, so an entry hidden on the server is hidden here too.
    // mission_log_fill_teams is not run, so the name is later drawn in the LOG_COLOR_NO_TEAM
    // colour.
    mission_log_entry *e = mission_log_new_entry(type, pname, sname, index, flags);
    if (!e) {
        return;
    }
    e->time = time;
    Num_log_entries++;
}

int mission_log_get_time_nth(int type, const char *pname, const char *sname, int n, fix *time)
{
    if (!pname || n < 1) {
        return 0;
    }
    bool docking = type == LOG_SHIP_DOCKED || type == LOG_SHIP_UNDOCKED;
    if (docking && !sname) {
        return 0;
    }
    int found = 0;
    for (int i = 0; i < Num_log_entries; i++) {
        mission_log_entry &e = Mission_log[i];
        if (e.type != type) {
            continue;
        }
        bool match;
        if (docking) {
            // Docking is symmetric: an entry "Alpha 1 docked with Beta 1" also answers a query for
            // Beta 1 and Alpha 1.
            match = (!strcasecmp(e.primary_name, pname) && !strcasecmp(e.secondary_name, sname)) ||
                    (!strcasecmp(e.primary_name, sname) && !strcasecmp(e.secondary_name, pname));
        } else {
            match = !strcasecmp(e.primary_name, pname) && (!sname || !strcasecmp(e.secondary_name, sname));
        }
        // found goes up only on a match, because the test stops early otherwise. With n = 2 the
        // first match makes it 1 and is skipped, the second makes it 2 and is returned.
        if (!match || ++found < n) {
            continue;
        }
        // Only the entry returned is protected; earlier matches passed over on the way to the n-th
        // may still be culled. The flag is set even when the caller wants no time.
        e.flags |= MLF_KEPT;
        if (time) {
            *time = e.time;
        }
        return 1;
    }
    return 0;
}

int mission_log_get_time(int type, const char *pname, const char *sname, fix *time)
{
    return mission_log_get_time_nth(type, pname, sname, 1, time);
}

// ---- scroll-back lines -----------------------------------------------------

static int Log_line_x = LOG_NAME_X;
static int Log_line_width = 0;

// Appends a copy of the text to the end of the current line's list, so the caller's buffer can be
// reused at once. When the store is full or memory runs out, the piece is silently dropped.
static void log_line_add_item(const char *text, int color, int x, int flags)
{
    if (Num_log_lines >= MAX_LOG_LINES) {
        return;
    }
    log_text_item *item = (log_text_item *)malloc(sizeof(log_text_item));
    if (!item) {
        return;
    }
    size_t len = strlen(text);
    item->text = (char *)malloc(len + 1);
    if (!item->text) {
        free(item);
        return;
    }
    memcpy(item->text, text, len + 1);
    item->color = color;
    item->x = x;
    item->flags = flags;
    item->next = nullptr;
    // Walking the address of each next pointer treats an empty list and a filled one alike, and
    // keeps the items in the order they were added.
    log_text_item **tail = &Log_lines[Num_log_lines].items;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = item;
}

// Starts the next line (a continuation has no time); the store stops at
// MAX_LOG_LINES.
static void log_line_next(int time_ms)
{
    if (Num_log_lines < MAX_LOG_LINES) {
        Num_log_lines++;
    }
    // Checked again because the increment may just have used up the last slot. In that case there
    // is no line to prepare.
    if (Num_log_lines < MAX_LOG_LINES) {
        Log_lines[Num_log_lines].time_ms = time_ms;
        Log_lines[Num_log_lines].items = nullptr;
    }
}

// Adds text at the current x of the current line, wrapping at the width;
// continuation lines start at LOG_DESC_X.
void mission_log_line_add_text(const char *text, int color, int flags)
{
    // Leading blanks are dropped at the start of the description column, so " called for rearm"
    // lines up with "Arrived". Further along a line they are kept, as in "  Kill: ".
    if (Log_line_x == LOG_DESC_X) {
        while (is_white_space(*text)) {
            text++;
        }
    }
    // Works on a copy because splitting cuts the string in place. Text beyond 511 characters is
    // lost.
    char buf[512];
    strncpy(buf, text, sizeof(buf) - 1);
    buf[sizeof(buf) - 1] = '\0';
    char *part = buf;
    for (;;) {
        char *rest = split_text_once_at_width(part, Log_line_width - Log_line_x);
        if (rest == part) {
            // Nothing breakable fits: a word at the description column is
            // kept whole, elsewhere it moves to the next line.
            if (Log_line_x != LOG_DESC_X) {
                // Moving to the description column makes the next pass take the other branch if
                // the word still does not fit, so the loop ends.
                log_line_next(0);
                Log_line_x = LOG_DESC_X;
                continue;
            }
            rest = nullptr;
        }
        log_line_add_item(part, color, Log_line_x, flags);
        if (!rest) {
            // Leaves the cursor behind the text just placed, so the next call continues on the
            // same line.
            Log_line_x += split_text_width(part);
            return;
        }
        log_line_next(0);
        Log_line_x = LOG_DESC_X;
        part = rest;
    }
}

static int log_team_color(int team)
{
    return team < 0 ? LOG_COLOR_NORMAL : LOG_COLOR_TEAM_BASE + team;
}

// Name of subsystem index of a type-8 entry (class << 16 | subsystem), or null
// when the class or the subsystem is not in the tables (a client's entry has
// lost the class part).
static const char *log_subsystem_name(int index)
{
    if (index < 0) {
        return nullptr;
    }
    // An index of 196613 is 3 * 65536 + 5, so it means class 3, subsystem 5.
    int ship_class = index >> 16;
    int subsys = index & 0xffff;
    if (ship_class >= Num_ship_classes) {
        return nullptr;
    }
    const ship_class_info &sci = Ship_classes[ship_class];
    if (!sci.subsystems || subsys >= sci.subsystem_count) {
        return nullptr;
    }
    // Turrets share one translated label instead of their table names.
    if (sci.subsystems[subsys].type == SUBSYSTEM_TURRET) {
        return XSTR("Turret", 1487);
    }
    return sci.subsystems[subsys].name;
}

static const char *log_cargo_name(int index)
{
    if (index < 0 || index >= Num_cargo || index >= MAX_CARGO) {
        return "";
    }
    return Cargo_names[index];
}

// Lays out one entry: the name in the left column, then the description in pieces by type. It
// expects an empty current line and leaves the next one empty for the following entry.
static void mission_log_entry_lines(const mission_log_entry &e)
{
    char text[256];
    int goal_type = -1;
    if ((e.type == LOG_GOAL_SATISFIED || e.type == LOG_GOAL_FAILED) && e.index >= 0 && e.index < Num_goals) {
        goal_type = Mission_goals[e.index].type & GOAL_TYPE_MASK;
    }
    // A failed bonus objective is not worth a line.
    if (e.type == LOG_GOAL_FAILED && goal_type == GOAL_TYPE_BONUS) {
        return;
    }
    if (Num_log_lines < MAX_LOG_LINES) {
        // Converts 16.16 seconds to milliseconds: 98304 / 65536 is 1.5 s, so 1500. Going through
        // double avoids integer overflow in the multiplication. A time below one millisecond
        // becomes 0 and is drawn without a timestamp.
        Log_lines[Num_log_lines].time_ms = (int)((double)e.time / 65536.0 * 1000.0);
        Log_lines[Num_log_lines].items = nullptr;
    }
    int color;
    if (e.type == LOG_GOAL_SATISFIED || e.type == LOG_GOAL_FAILED) {
        color = LOG_COLOR_OBJECTIVE;
    } else if (e.primary_team < 0) {
        color = LOG_COLOR_NO_TEAM;
    } else {
        color = LOG_COLOR_TEAM_BASE + e.primary_team;
    }

    Log_line_x = LOG_NAME_X;
    if ((e.type == LOG_GOAL_SATISFIED || e.type == LOG_GOAL_FAILED) && Lcl_current_lang == LCL_GERMAN) {
        mission_log_line_add_text("Einsatzziel", color, 0);
    } else {
        mission_log_line_add_text(e.primary_name, color, 0);
    }
    // Descriptions start at a fixed column whatever the width of the name, overriding the position
    // the name left behind.
    Log_line_x = LOG_DESC_X;

    switch (e.type) {
    case LOG_SHIP_DESTROYED:
        mission_log_line_add_text(XSTR("Destroyed", 404), LOG_COLOR_NORMAL, 0);
        if (e.secondary_name[0]) {
            mission_log_line_add_text(XSTR("  Kill: ", 405), LOG_COLOR_NORMAL, 0);
            mission_log_line_add_text(e.secondary_name, log_team_color(e.secondary_team), 0);
            // A negative index means no percentage is known. An index of 45 adds " (45%)" after
            // the name.
            if (e.index >= 0) {
                snprintf(text, sizeof(text), " (%d%%)", e.index);
                mission_log_line_add_text(text, LOG_COLOR_OBJECTIVE, 0);
            }
        }
        break;
    case LOG_WING_DESTROYED:
        mission_log_line_add_text(XSTR("Destroyed", 404), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_SHIP_ARRIVED:
        mission_log_line_add_text(XSTR("Arrived", 406), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_WING_ARRIVED:
        // The wave number is mentioned from the second wave on.
        if (e.index < 2) {
            mission_log_line_add_text(XSTR("Arrived", 406), LOG_COLOR_NORMAL, 0);
        } else {
            snprintf(text, sizeof(text), XSTR("Arrived (wave %d)", 407), e.index);
            mission_log_line_add_text(text, LOG_COLOR_NORMAL, 0);
        }
        break;
    case LOG_SHIP_DEPARTED:
    case LOG_WING_DEPARTED:
        mission_log_line_add_text(XSTR("Departed", 408), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_SHIP_DOCKED:
        mission_log_line_add_text(XSTR("Docked with ", 409), LOG_COLOR_NORMAL, 0);
        mission_log_line_add_text(e.secondary_name, log_team_color(e.secondary_team), 0);
        break;
    case LOG_SHIP_SUBSYS_DESTROYED: {
        mission_log_line_add_text(XSTR("Subsystem ", 410), LOG_COLOR_NORMAL, 0);
        const char *name = log_subsystem_name(e.index);
        if (name) {
            mission_log_line_add_text(name, LOG_COLOR_OBJECTIVE, 0);
        }
        mission_log_line_add_text(XSTR(" destroyed", 411), LOG_COLOR_NORMAL, 0);
        break;
    }
    case LOG_SHIP_UNDOCKED:
        mission_log_line_add_text(XSTR("Undocked with ", 412), LOG_COLOR_NORMAL, 0);
        mission_log_line_add_text(e.secondary_name, log_team_color(e.secondary_team), 0);
        break;
    case LOG_SHIP_DISABLED:
        mission_log_line_add_text(XSTR("Disabled", 413), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_SHIP_DISARMED:
        mission_log_line_add_text(XSTR("Disarmed", 414), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_PLAYER_CALLED_FOR_REARM:
        mission_log_line_add_text(XSTR(" called for rearm", 415), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_PLAYER_CALLED_FOR_REINFORCEMENT:
        mission_log_line_add_text(XSTR("Called in as reinforcement", 417), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_GOAL_SATISFIED:
    case LOG_GOAL_FAILED: {
        const char *type_name = mission_goal_type_name(goal_type);
        snprintf(text, sizeof(text), XSTR("%s objective ", 419), type_name ? type_name : "");
        // Both text pieces carry the mark, so the coloured box also appears on a continuation line
        // if the text wraps.
        int mark = e.type == LOG_GOAL_SATISFIED ? LOG_MARK_SATISFIED : LOG_MARK_FAILED;
        mission_log_line_add_text(text, LOG_COLOR_OBJECTIVE, mark);
        mission_log_line_add_text(e.type == LOG_GOAL_SATISFIED ? XSTR("satisfied.", 420) : XSTR("failed.", 421),
                                  LOG_COLOR_OBJECTIVE, mark);
        break;
    }
    case LOG_PLAYER_ABORTED_REARM:
        mission_log_line_add_text(XSTR(" aborted rearm", 416), LOG_COLOR_NORMAL, 0);
        break;
    case LOG_CARGO_REVEALED:
        mission_log_line_add_text(XSTR("Cargo revealed: ", 418), LOG_COLOR_NORMAL, 0);
        mission_log_line_add_text(log_cargo_name(e.index), LOG_COLOR_OBJECTIVE, 0);
        break;
    case LOG_CAP_SUBSYS_CARGO_REVEALED:
        mission_log_line_add_text(e.secondary_name, LOG_COLOR_NORMAL, 0);
        mission_log_line_add_text(XSTR(" subsystem cargo revealed: ", 1488), LOG_COLOR_NORMAL, 0);
        mission_log_line_add_text(log_cargo_name(e.index), LOG_COLOR_OBJECTIVE, 0);
        break;
    case LOG_SELF_DESTRUCTED:
        mission_log_line_add_text(XSTR("Self Destructed", 1476), LOG_COLOR_NORMAL, 0);
        break;
    default:
        break;
    }
    log_line_next(0);
}

void mission_log_build_lines(int width)
{
    // This drops obsolete entries for good, not just from the display. Entries a query has marked
    // MLF_KEPT stay.
    mission_log_compact();
    mission_log_free_lines();
    Log_line_width = width;
    if (Num_log_lines < MAX_LOG_LINES) {
        Log_lines[0].time_ms = 0;
        Log_lines[0].items = nullptr;
    }
    for (int i = 0; i < Num_log_entries; i++) {
        if (!(Mission_log[i].flags & MLF_HIDDEN)) {
            mission_log_entry_lines(Mission_log[i]);
        }
    }
}

void mission_log_free_lines()
{
    // Goes through the whole store and not just Num_log_lines entries, because the line being
    // filled lies beyond the count and may own items too. Unused lines have null lists, so a
    // repeated call does no harm.
    for (int i = 0; i < MAX_LOG_LINES; i++) {
        log_text_item *item = Log_lines[i].items;
        while (item) {
            // next has to be read before the item that holds it is freed.
            log_text_item *next = item->next;
            free(item->text);
            free(item);
            item = next;
        }
        Log_lines[i].items = nullptr;
        Log_lines[i].time_ms = 0;
    }
    Num_log_lines = 0;
}

static void log_set_color(int color_class)
{
    if (color_class == LOG_COLOR_OBJECTIVE) {
        gr_set_color_record(&alpha_color_bright_blue);
    } else if (color_class == LOG_COLOR_NO_TEAM) {
        gr_set_color_record(&alpha_color_pale_green);
    } else if (color_class >= LOG_COLOR_TEAM_BASE) {
        color *team_color = iff_get_color_by_team(color_class - LOG_COLOR_TEAM_BASE, -1, 0);
        gr_set_color_record(team_color ? team_color : &alpha_color_white);
    } else {
        gr_set_color_record(&alpha_color_white);
    }
}

void mission_log_draw_lines(int first_line, int x, int y, int w, int h)
{
    int font_height = gr_get_font_height();
    if (font_height < 1 || first_line < 0) {
        return;
    }
    int line_y = 0;
    char text[256];
    // A line is drawn only if its full height fits: with h = 100 and a 12-pixel font, eight lines
    // take 96 pixels and a ninth would need 108.
    for (int i = first_line; i < Num_log_lines && line_y + font_height <= h; i++, line_y += font_height) {
        const log_line &line = Log_lines[i];
        if (line.time_ms) {
            gr_set_color_record(&alpha_color_white);
            gr_print_timestamp(x + 10, y + line_y, line.time_ms);
        }
        for (const log_text_item *item = line.items; item; item = item->next) {
            log_set_color(item->color);
            // Fitting may shorten the text, so it runs on a copy and the stored item stays whole
            // for the next frame.
            strncpy(text, item->text, sizeof(text) - 1);
            text[sizeof(text) - 1] = '\0';
            // Names are fitted to their column so that they do not run into the description. Other
            // items get the space left: with w = 600 and x = 250 that is 350 pixels.
            int fit = item->x < LOG_DESC_X ? LOG_NAME_FIT : w - item->x;
            gr_force_fit_string(text, sizeof(text) - 1, fit);
            gr_screen.gf_string(x + item->x, y + line_y, text, true);
            if (item->flags & (LOG_MARK_FAILED | LOG_MARK_SATISFIED)) {
                gr_set_color_record(item->flags & LOG_MARK_FAILED ? &alpha_color_bright_red
                                                                  : &alpha_color_bright_green);
                // The box is half the font height, at least 2 pixels, and centred on the line: an
                // 11-pixel font gives a box of 5, placed 3 pixels down.
                int box = font_height / 2 > 2 ? font_height / 2 : 2;
                gr_draw_rect(x + 4, y + line_y + (font_height - box) / 2, box, box, true);
            }
        }
    }
}

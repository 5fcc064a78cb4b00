/*
 * The mission log: what has happened in the current mission, oldest first,
 * and the coloured, wrapped text lines the scroll-back screen shows of it.
 *
 * Invariants callers rely on:
 * - At most MAX_LOG_ENTRIES entries are kept; from LOG_CULL_START entries on,
 *   adding an entry first removes obsolete and old entries, never one a
 *   query has found (MLF_KEPT). When every old entry is kept the table grows
 *   rather than losing the new entry: a status formula waiting for a
 *   destruction must be able to see it.
 * - Names compare without regard to case.
 * - In multiplayer only the server writes the log; clients receive its
 *   entries through mission_log_add_entry_remote.
 * - Entry times are mission_time (16.16 seconds).
 */
#ifndef MISSION_MISSIONLOG_H
#define MISSION_MISSIONLOG_H

#include "globalincs/pstypes.h"

// Entry types.
#define LOG_SHIP_DESTROYED 1
#define LOG_WING_DESTROYED 2
#define LOG_SHIP_ARRIVED 3
#define LOG_WING_ARRIVED 4
#define LOG_SHIP_DEPARTED 5
#define LOG_WING_DEPARTED 6
#define LOG_SHIP_DOCKED 7
#define LOG_SHIP_SUBSYS_DESTROYED 8
#define LOG_SHIP_UNDOCKED 9
#define LOG_SHIP_DISABLED 10
#define LOG_SHIP_DISARMED 11
#define LOG_PLAYER_CALLED_FOR_REARM 12
#define LOG_PLAYER_CALLED_FOR_REINFORCEMENT 13
#define LOG_GOAL_SATISFIED 14
#define LOG_GOAL_FAILED 15
#define LOG_PLAYER_ABORTED_REARM 16
#define LOG_WAYPOINTS_DONE 17
#define LOG_CARGO_REVEALED 18
#define LOG_CAP_SUBSYS_CARGO_REVEALED 19
#define LOG_SELF_DESTRUCTED 20
#define LOG_FIRST_TYPE LOG_SHIP_DESTROYED
#define LOG_LAST_TYPE LOG_SELF_DESTRUCTED

// Entry flags.
#define MLF_KEPT 0x1      // a formula has asked for it: culling never removes it
#define MLF_OBSOLETE 0x2  // may be culled
#define MLF_HIDDEN 0x4    // not shown in the scroll-back

// Table size and cull thresholds.
#define MAX_LOG_ENTRIES 700
#define LOG_CULL_START 666        // culling runs from this many entries on
#define LOG_CULL_DOORDIE_COUNT 140  // old entries a forced cull marks
#define LOG_CULL_FURTHER 694      // a further pass runs from this many on

#define LOG_NAME_LEN 32

struct mission_log_entry {
    int type;
    int flags;  // MLF_ bits
    fix time;   // mission_time when added
    char primary_name[LOG_NAME_LEN];
    char secondary_name[LOG_NAME_LEN];
    int index;  // type-dependent, -1 none
    int primary_team;    // IFF, -1 none
    int secondary_team;  // IFF, -1 none
};

// Empties the log (level start).
void mission_log_init();

// Adds an entry of the type. Null names are stored as empty, longer ones cut
// to 31 characters. Nothing happens on a multiplayer client.
void mission_log_add_entry(int type, const char *pname, const char *sname, int index);

// Entry n of the log, null outside 0..count - 1.
const mission_log_entry *mission_log_entry_at(int n);

// The client's copy of an entry the server sent: names cut to 31 characters;
// an unknown type is refused. Teams are left at -1 (the packet has none).
void mission_log_add_entry_remote(int type, const char *pname, const char *sname, int index, fix time, int flags);

// 1 when an entry of the type matches the names (sname may be null: any),
// and writes its time to *time when time is not null; the entry found gets
// MLF_KEPT. Docking types need both names and match them in either order.
int mission_log_get_time(int type, const char *pname, const char *sname, fix *time);

// The same for the n-th match (n from 1); 0 when fewer exist.
int mission_log_get_time_nth(int type, const char *pname, const char *sname, int n, fix *time);

// Culls before an entry of the type for pname is added.
void mission_log_cull(int type, const char *pname);

// ---- scroll-back lines -----------------------------------------------------

#define MAX_LOG_LINES 1000
#define LOG_NAME_X 75    // x of the name column
#define LOG_DESC_X 250   // x of the descriptions
#define LOG_NAME_FIT 167  // width items left of LOG_DESC_X are fitted to

// Colour classes of a line item.
#define LOG_COLOR_NORMAL 0
#define LOG_COLOR_OBJECTIVE 1
#define LOG_COLOR_NO_TEAM 2
#define LOG_COLOR_TEAM_BASE 3  // plus the team

// Mark flags of a line item.
#define LOG_MARK_FAILED 1
#define LOG_MARK_SATISFIED 2

struct log_text_item {
    char *text;  // owned
    int color;   // LOG_COLOR_ class
    int x;
    int flags;   // LOG_MARK_ bits
    log_text_item *next;
};

struct log_line {
    int time_ms;  // 0: no time shown
    log_text_item *items;
};

extern int Num_log_lines;

// Rebuilds the line store for a text area of the width in pixels (compacts
// the log first).
void mission_log_build_lines(int width);
// Draws the lines from first_line on, as many as fit into h.
void mission_log_draw_lines(int first_line, int x, int y, int w, int h);
// Frees every line item; Num_log_lines = 0.
void mission_log_free_lines();

#endif

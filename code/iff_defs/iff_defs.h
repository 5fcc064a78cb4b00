/*
 * IFF (team) definitions: which team attacks which, in what colour one team
 * sees another, and the flags and default ship flags of each team. Read once
 * at game start from "iff_defs.tbl" or its built-in default text.
 *
 * Invariants callers rely on:
 * - A team is an index into Iff_list, 0..Num_iffs - 1. Every iff_* query
 *   accepts any int: a team outside that range (a weapon without a parent
 *   has team -1) attacks nothing, is attacked by nothing, matches no mask
 *   and is drawn in colour 0.
 * - Names are compared without regard to case.
 * - The attack mask in force follows the mission's All_teams_attack flag
 *   (mission/missionparse.h) at the time of each query.
 * - The records never change after iff_init, except ai_rearm_timestamp,
 *   which the AI owns.
 */
#ifndef IFF_DEFS_IFF_DEFS_H
#define IFF_DEFS_IFF_DEFS_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

#define MAX_IFFS 10
#define MAX_IFF_COLORS 13
#define IFF_NAME_LENGTH 32

// The fixed colours every table starts with.
#define IFF_COLOR_SELECTION 0  // white
#define IFF_COLOR_MESSAGE 1    // grey
#define IFF_COLOR_TAGGED 2     // yellow

// Alpha of the prepared colour records.
#define IFF_ALPHA_NORMAL 176
#define IFF_ALPHA_BRIGHT 240

// iff_entry.flags
#define IFFF_SUPPORT_ALLOWED 0x1
#define IFFF_EXEMPT_FROM_ALL_TEAMS_AT_WAR 0x2

struct iff_entry {
    char iff_name[IFF_NAME_LENGTH];
    int color_index;  // into the IFF colour list
    // Bit j set: this team attacks team j.
    int attackee_bitmask;
    // The same while the mission's all-teams-at-war flag is set.
    int attackee_bitmask_all_teams_at_war;
    // Colour index in which this team sees team j; -1: team j's own colour.
    int observed_color_index[MAX_IFFS];
    int flags;  // IFFF_ bits
    // Parse-object flags given to ships of this team: bit k for name k of
    // Parse_object_flags / Parse_object_flags_2 (mission/missionparse.h).
    int default_ship_flags;
    int default_ship_flags2;
    int ai_rearm_timestamp;  // owned by the AI
};

extern iff_entry Iff_list[MAX_IFFS];
extern int Num_iffs;
// The traitor team (IFF 0 when the table's traitor name matches none).
extern int Iff_traitor;

// Reads "iff_defs.tbl" when the tables folder holds one, else the built-in
// default text. Starts from no teams and the three fixed colours, so a second
// call reads the table afresh. Parse errors are the parser's; a parse abort
// keeps what was read and is reported as a developer warning.
void iff_init();

// Team index by name (case ignored); -1 for a null or unknown name.
int iff_lookup_by_name(const char *name);

// 1 << team; 0 for a team outside 0..Num_iffs - 1.
int iff_get_mask(int team);

// 1 when the team's bit is in mask, else 0 (also for a team out of range).
int iff_matches_mask(int team, int mask);

// The team's attack mask in force (normal, or all-teams-at-war while the
// mission sets that flag); 0 for a team out of range.
int iff_get_attack_mask(int team);

// 1 when team_a attacks team_b under the mask in force, else 0.
int iff_attacks(int team_a, int team_b);

// Mask of every team whose attack mask in force holds team b; 0 when no team
// is defined or b is out of range.
int iff_get_attacker_mask(int team_b);

// Index of that colour in the IFF colour list, adding it (with its normal and
// bright records) when new. With 13 colours held, every call gives the
// warning "Too many iff colors!  Ignoring the rest...\n" and 0.
int iff_add_color(int r, int g, int b);

// The prepared normal or bright record of a colour; colour 0 for an index not
// in the list. The record belongs to the list.
color *iff_get_color(int color_index, int is_bright);

// The colour in which observer_team sees a ship of team: the observer's
// observed colour for that team when the observer is a valid team and has
// one, else the team's own colour (colour 0 for a team out of range).
color *iff_get_color_by_team(int team, int observer_team, int is_bright);

#endif

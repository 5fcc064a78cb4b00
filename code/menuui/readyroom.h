/*
 * The ready room (mission simulator), the campaign room and the campaign flow.
 *
 * The simulator lists single missions (every mission file that no campaign
 * names and that is not multiplayer-only) and the completed missions of the
 * player's campaign; the campaign room lists the single-player campaigns.
 * Both run in one window and share its list lines, list buttons and scroll
 * offset; they never run at the same time.
 *
 * Invariants callers rely on:
 * - At most SIM_MAX_LINES lines are listed; the surplus is not shown.
 * - Line texts and file names point into data the screen owns until it
 *   closes (titles, the file list, the campaign record or list).
 * - Mission titles and campaign descriptions come from data files and are
 *   drawn as plain strings, never as formats.
 */
#ifndef MENUUI_READYROOM_H
#define MENUUI_READYROOM_H

#include "globalincs/pstypes.h"

#define SIM_MAX_LINES 200
#define SIM_LIST_BUTTONS 42
#define SIM_MAX_MISSION_FILES 1024
#define SIM_HASH_SIZE 307

// Line types and flags.
#define SIM_LINE_CAMPAIGN 1
#define SIM_LINE_CAMPAIGN_MISSION 2
#define SIM_LINE_SINGLE_MISSION 3
#define SIM_LINE_BUILTIN 0x1

// The simulator's listing modes (the player's sim_room_list_mode).
#define READYROOM_MODE_CAMPAIGN 0
#define READYROOM_MODE_SINGLE 1

// The campaign room wraps a description into at most this many lines.
#define CAMPAIGN_ROOM_DESC_LINES 20

struct sim_room_line {
    int type;              // SIM_LINE_
    const char *text;      // the title shown (not owned)
    const char *filename;  // shown in the file-name column and committed; may be null (not owned)
    int x;                 // screen x of the title
    int y;                 // offset of the line from the top of the list
    int flags;             // SIM_LINE_BUILTIN
};

// Opens the mission simulator (enter function of its state).
void sim_room_init();
// One frame of the mission simulator; frametime in seconds.
void sim_room_do_frame(float frametime);
// Closes the mission simulator (leave function of its state).
void sim_room_close();

// The bucket of a mission name in the campaign-mission table: its ".cv2"
// extension (any case) left out, each character upper-cased and taken as a
// signed value. Null counts as empty.
int sim_room_hash_bucket(const char *name);
// File-list filters (name with extension): collects a campaign file's
// "$Mission:" names (0 when the file does not parse), and keeps a mission
// file that no campaign names and that single players may fly.
int sim_room_collect_campaign_missions(const char *filename);
int sim_room_single_mission_filter(const char *filename);

// Set when the campaign room found no campaign and sent the player back to
// the main hall; cleared by every campaign_room_init.
extern ubyte Campaign_room_no_campaigns;

// Opens the campaign room (enter function of its state).
void campaign_room_init();
// One frame of the campaign room; frametime in seconds.
void campaign_room_do_frame(float frametime);
// Closes the campaign room (leave function of its state).
void campaign_room_close();
// The screens a player starts a mission from ask this first: 1, after a popup
// (and a line on stderr) naming the file and the reason, when the mission
// (null: Current_mission_filename) cannot be opened or read; else 0.
int readyroom_mission_refused(const char *filename = nullptr);

// Starts the campaign's next mission (or loop briefing) by posting its event: 0;
// -1 when it cannot, after saying why.
int readyroom_continue_campaign();

#endif

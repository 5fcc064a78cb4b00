/*
 * Campaigns: the campaign file (".cc2") and the list of campaigns, progress
 * through the loaded campaign (branch and loop formulas, closing, skipping,
 * stepping back, jumping) and the pilot's binary save of that progress.
 *
 * Invariants callers rely on:
 * - One campaign is loaded at a time, into Campaign; loading always clears
 *   the previous one first. Its branch and loop formulas stay marked in the
 *   formula pool (mission loads keep them) until the campaign is cleared.
 * - Campaign.missions[0 .. num_missions - 1] are in file order; the table
 *   never holds more than MAX_CAMPAIGN_MISSIONS (the reader refuses the
 *   surplus with a warning).
 * - A campaign save is read whole or not at all: a damaged, truncated or
 *   inconsistent file changes nothing and reads as "no save".
 * - Save names are built from the callsign and the campaign file name; both
 *   must be plain names (no folder parts), else nothing is read or written.
 * - A multiplayer pilot never reads or writes a campaign save.
 */
#ifndef MISSION_MISSIONCAMPAIGN_H
#define MISSION_MISSIONCAMPAIGN_H

#include "globalincs/pstypes.h"
#include "playerman/player.h"
#include "sexp/sexp.h"

#define MAX_CAMPAIGN_MISSIONS 100
// Campaign files the campaign list holds.
#define MAX_CAMPAIGNS 128
// Longest campaign file name without its ".cc2".
#define MAX_CAMPAIGN_NAME_STEM 27

#define CAMPAIGN_TYPE_SINGLE 0
#define CAMPAIGN_TYPE_MULTI_COOP 1
#define CAMPAIGN_TYPE_MULTI_TEAMS 2

// Campaign-mission flag bits.
#define CMF_SECOND_MAIN_HALL 0x1  // the mission returns to main hall 1
#define CMF_SKIPPED 0x2           // the player skipped the mission

// The campaign a new pilot starts with.
#define CAMPAIGN_DEFAULT "Corvessan2"

// Texts kept from the file: descriptions and loop texts, and loop art names.
#define CAMPAIGN_DESC_LENGTH 512
#define CAMPAIGN_LOOP_FILE_LENGTH 32

// Event status stored for an event that had not ended.
#define CAMPAIGN_EVENT_INCOMPLETE 4

// The save file.
#define CAMPAIGN_SAVE_SIGNATURE 0xbeefcafeu
#define CAMPAIGN_SAVE_VERSION 15
#define CAMPAIGN_SAVE_VERSION_MIN 12
#define CAMPAIGN_SAVE_KIND_SINGLE 0xddddeeeeu
#define CAMPAIGN_STATS_SIGNATURE 0xabbadaadu
// Bytes of a statistics snapshot in the save, and in version 1 ".css" files.
#define CAMPAIGN_STATS_SNAPSHOT_SIZE 1808
#define CAMPAIGN_STATS_SNAPSHOT_SIZE_V1 1004

// One stored goal or event of a completed mission.
struct campaign_stored_goal {
    char name[32];
    sbyte status;  // goals: 0 failed, 1 complete, 2 incomplete; events: 2, 3 or 4
};

struct campaign_mission {
    char *name;   // owned; the mission file name with its extension
    char *notes;  // owned; only an editor fills it, null in the game
    char briefing_cutscene[32];  // "" none
    int fiction_viewer;          // 1: the story screen comes before the command briefing
    int formula;                 // branch formula, -1 none
    int completed;               // 1 once the mission was completed
    int num_goals;
    campaign_stored_goal *goals;  // owned
    int num_events;
    campaign_stored_goal *events;     // owned
    int num_saved_variables;          // -1 when nothing is stored
    sexp_variable *saved_variables;   // owned; the campaign-persistent variables stored at its end
    int has_mission_loop;
    int mission_loop_formula;         // -1 none
    char *mission_loop_desc;          // owned, may be null
    char *mission_loop_brief_anim;    // owned, may be null
    char *mission_loop_brief_sound;   // owned, may be null
    int level;
    int position;
    int flags;  // CMF_ bits
    ubyte main_hall;
    ubyte debrief_persona_index;
    scoring_record stats;  // the pilot's statistics from before this mission
};

struct campaign_info {
    char name[32];
    char filename[32];  // without extension; empty when no campaign is loaded
    char *desc;         // owned, may be null
    int type;           // CAMPAIGN_TYPE_
    int flags;
    int num_missions;
    int num_missions_completed;
    int current_mission;  // -1 none
    int next_mission;     // -1 none: the campaign has ended
    int prev_mission;     // -1 none
    int loop_enabled;     // 1 while inside a mission loop
    int loop_mission;     // -1 none, -2 not evaluated yet
    int loop_reentry;
    int num_players;
    // Per ship class / weapon class: 1 when the campaign offers it to the
    // player (the mission's player pools keep only these in campaign play).
    ubyte ships_allowed[130];
    ubyte weapons_allowed[200];
    campaign_mission missions[MAX_CAMPAIGN_MISSIONS];
};

extern campaign_info Campaign;

// 1 when the last mission_campaign_load could not read the campaign file but
// read the pilot's save; no save is written while it is set.
extern int Campaign_file_missing;

// The campaign list (campaign_list_build): file names, campaign names and
// descriptions (only when asked for), all owned.
extern char *Campaign_list_files[MAX_CAMPAIGNS];
extern char *Campaign_list_names[MAX_CAMPAIGNS];
extern char *Campaign_list_descs[MAX_CAMPAIGNS];
extern int Campaign_list_count;

// ---- the campaign file -------------------------------------------------------

// At program start: clears Campaign and Campaign_file_missing.
void mission_campaign_init();
// Reads a campaign file (".cc2" added unless present) for pl (null: the
// current player) and, with load_save and a single-player campaign, the
// pilot's save. 0; -1 when the file cannot be read or parsed and there is no
// save; -3 when it cannot be read but the save was (Campaign_file_missing).
int mission_campaign_load(const char *filename, player *pl, int load_save);
// Loads pl's (null: the current player's) campaign, else the default one,
// else the first single-player campaign listed. The load's result.
int mission_campaign_load_for_player(player *pl);
// Frees everything Campaign owns and releases its formulas; no missions remain.
void mission_campaign_clear();
// Reads a campaign file's header: name (32 bytes), type, players and, when
// desc is not null, a newly allocated description (null when none; the
// caller frees it with mem_free). 1 when read and the type is known, else 0
// (also for an unreadable or malformed file).
int mission_campaign_get_info(const char *filename, char *name, int *type, int *max_players, char **desc = nullptr);
// The type of a campaign file (read as named; the name copied when name is
// not null): 0, 1 or 2; -1 when it cannot be read or parsed.
int mission_campaign_get_type(const char *filename, char *name);
// Up to max newly allocated (mem_alloc) "$Mission:" names of a campaign
// file; the number stored, -1 when the file cannot be read or parsed.
int mission_campaign_get_mission_names(const char *filename, char *names[], int max);
// Every "$Mission:" name of a file into the caller's MAX_CAMPAIGN_MISSIONS
// slots (the rest are refused with a warning); 0, or the parse error code.
int mission_campaign_read_mission_list(const char *filename, char names[][32], int *count);
// Index of the loaded campaign's mission with that file name (".cv2" added
// to a name without a dot; case ignored); -1 none or for null.
int mission_campaign_find_mission(const char *name);
// Reads "+Starting Ships:" and "+Starting Weapons:" into the allowed lists
// (the campaign reader's step; the parse must stand in front of them).
void mission_campaign_parse_pools();
// Builds the campaign list once: single-player campaigns only (none when
// multiplayer is set), sorted by file name when sort is set.
void campaign_list_build(int with_descriptions, int sort, int multiplayer);
// Frees the list; it may be built again.
void campaign_list_free();

// ---- progress ----------------------------------------------------------------

// Evaluates the current mission's branch formula (and its loop formula):
// sets next_mission (and loop_mission).
void mission_campaign_eval_next();
// Makes the next mission current: 0; -1 no next mission or no campaign; -2
// the campaign has no missions.
int mission_campaign_advance();
// Stores the goals, events and campaign-persistent variables of the mission
// just played into the current campaign mission.
void mission_campaign_store_goals_events();
// Closes the current mission (campaign mode only): grants, statistics
// snapshot, completion and save; with advance also makes the next current.
void mission_campaign_mission_over(ubyte advance);
// Closes the current mission as skipped; with post_event moves on and posts
// the next game event.
void mission_campaign_skip_mission(int post_event);
// 1 when the current campaign mission is the skip-exempt one, else 0 (also
// with no current mission or an empty setting).
int mission_campaign_skip_exempt();
// Steps back to the previous campaign mission; 1 when it did.
int mission_campaign_previous_mission();
// Leaves the mission loop and starts its re-entry mission.
void mission_campaign_exit_loop();
// Jumps to the mission of that file name; an unknown name deletes the save
// and starts the campaign afresh.
void mission_campaign_jump_to_mission(const char *name);
// Grants a class for the running mission: kind 1 a ship class, 2 a weapon
// class; other kinds, classes outside the tables, or a full list do nothing.
void mission_campaign_allow_class(int kind, int cls);
// Plays the current campaign mission's briefing movie (stage 1 only).
void mission_campaign_briefing_cutscene(int stage);
// 1 when the current campaign mission's entry asks for the story screen
// ("+Fiction Viewer:") before its command briefing; 0 outside a campaign.
int mission_campaign_has_fiction();
// At level close: copies the player-persistent variables into the player
// record.
void mission_campaign_store_player_persistent();
// Frame function of the end of a campaign: stats, goals, end movies.
void mission_campaign_end();
// Enter function of the end of a campaign; does nothing.
void end_of_campaign_init();
// Leave function of the end of a campaign; does nothing.
void end_of_campaign_close();

// ---- the save file -----------------------------------------------------------

// Writes the current player's save of the loaded campaign: 0 (also when
// nothing is to be written), or the system error number when the file cannot
// be created or written.
int mission_campaign_save();
// mission_campaign_save, and on failure the reason on stderr and, with a
// screen up, the popup "&Retry" (write again), "&Ignore" (give up: the old
// save stays) or "&Quit Game" (exit status 1). 0 when written.
int mission_campaign_save_with_retry();
// Forgets which save the reader refused (the campaign's clear calls it).
void mission_campaign_save_reset();
// Reads pl's (null: the current player's) save of that campaign: 1 when read
// and applied, 0 when there is none or it was refused. A refused save is said
// (popup or stderr) and is not written over until it is read or deleted.
int mission_campaign_savefile_load(const char *filename, player *pl);
// Deletes the current player's ".cs2" of that campaign (not for a
// multiplayer pilot).
void mission_campaign_delete_save(const char *filename);
// Deletes the current player's ".csg" and ".css" of that campaign.
void mission_campaign_delete_old_saves(const char *filename);
// Deletes every campaign save of the callsign unless it is a multiplayer pilot.
void mission_campaign_delete_all_saves(const char *callsign, int multi);

#endif

/*
 * The loaded campaign and campaign progress.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef MISSION_MISSIONCAMPAIGN_H
#define MISSION_MISSIONCAMPAIGN_H

#include "globalincs/pstypes.h"
#include "playerman/player.h"
#include "parse/sexp.h"

#define MAX_CAMPAIGN_MISSIONS 100

// One mission of the loaded campaign (only the fields read so far).
struct campaign_mission {
    int completed;                   // 1 once the mission was won
    int num_saved_variables;         // -1 when nothing is stored
    sexp_variable *saved_variables;  // owned; the campaign-persistent variables stored at its end
};

struct campaign_info {
    char name[32];
    char filename[32];  // without extension; empty when no campaign is loaded
    int num_missions;
    campaign_mission missions[MAX_CAMPAIGN_MISSIONS];
    // Per ship class / weapon class: 1 when the campaign offers it to the
    // player (the mission's player pools keep only these in campaign play).
    ubyte ships_allowed[130];
    ubyte weapons_allowed[200];
};

extern campaign_info Campaign;

// Loads pl's current campaign (null: the current player); 0 on success,
// nonzero on failure.
int mission_campaign_load_for_player(player *pl);
// Reads a campaign file (".cc2" added unless present) for pl (null: the
// current player) and, with load_save, the pilot's save. 0, -1 (unreadable,
// no save) or -3 (unreadable, save read).
int mission_campaign_load(const char *filename, player *pl, int load_save);
// Deletes the current player's save of that campaign (not for a multiplayer
// pilot).
void mission_campaign_delete_save(const char *filename);
// Deletes every campaign save of the callsign unless it is a multiplayer pilot.
void mission_campaign_delete_all_saves(const char *callsign, int multi);
// Plays the current campaign mission's briefing movie of that stage.
void mission_campaign_briefing_cutscene(int stage);
// Frame function of the end of a campaign: stats, goals, end movies.
void mission_campaign_end();
// Enter function of the end of a campaign; does nothing.
void end_of_campaign_init();
// Leave function of the end of a campaign; does nothing.
void end_of_campaign_close();

// At program start: clears the campaign record.
void mission_campaign_init();

// Writes the current player's save of the loaded campaign: 0, or the system
// error number when the file cannot be created.
int mission_campaign_save();

// Frees every mission's strings and formulas; no missions remain.
void mission_campaign_clear();

// At level close: copies the player-persistent variables into the player
// record.
void mission_campaign_store_player_persistent();

// Steps back to the previous campaign mission; 1 when it did.
int mission_campaign_previous_mission();

#endif

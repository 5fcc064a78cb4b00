/*
 * The multiplayer screens: join, create, client setup, start, sync and host
 * options.
 */
#ifndef NETWORK_MULTIUI_H
#define NETWORK_MULTIUI_H

#include "globalincs/pstypes.h"
#include "network/tsnet.h"

#define MULTI_SYNC_NONE (-1)
#define MULTI_SYNC_PRE_BRIEFING 0
#define MULTI_SYNC_POST_BRIEFING 1
#define MULTI_SYNC_INGAME 2

// What the mission sync screen synchronises; MULTI_SYNC_NONE when nothing.
extern int multi_sync_mode;

// The join screen's server list: a ring of known server addresses (from the
// tracker or "tcp.cfg"), null when empty. Every refresh queries them.
struct server_item {
    server_item *next;
    server_item *prev;
    net_addr server_addr;
};
extern server_item *Multi_join_server_list;

// The join screen credits a pong to the listed game whose server has the
// sender's address (without the port); nothing when none matches.
void multi_join_record_pong(const net_addr *sender);

// A JOIN_REJECTED answer: the join screen forgets its waiting request (its
// time-out) and clears its status line.
void multi_join_reset_join_stamp();

// The common text area (a word-wrapped, scrollable text under the screens'
// lists): at most 2000 characters, kept as at most 20 lines of 99.
// Replaces the text; a text over 2000 characters changes nothing. Scroll set
// shows its end.
void multi_common_set_text(const char *text, int scroll);
// Appends to the text (the sync screen's status lines); dropped when the
// whole would pass 2000 characters.
void multi_common_add_text(const char *text, int scroll);
// Draws the shown lines, with the "more" mark when lines remain below.
void multi_common_render_text();
// The up and down buttons of the text: sound 9 on a move, 10 at the ends
// (not while the left mouse button is held).
void multi_common_scroll_up();
void multi_common_scroll_down();
// Shows a text on the notify line for 3500 ms; null changes nothing.
void multi_common_notify(const char *text);
// Empties the notify line (the screens' enter functions).
void multi_common_notify_clear();
// Draws the notify line at the current screen's place (join game, create
// game, client setup and start game screens; nothing elsewhere).
void multi_common_render_notify();
// Loads "InterfacePalette" when it is not loaded.
void multi_common_load_palette();
// A player joined: interface sound 2 (the create game screen's, the client
// setup screen's).
struct net_player;
void multi_play_join_sound(net_player *pl);
void multi_play_new_player_sound(net_player *pl);

// An entry of the create-game screen's mission or campaign list.
#define MULTI_CREATE_MAX_LIST_ITEMS 200
#define MULTI_CREATE_NAME_LEN 31
struct multi_create_info {
    char filename[MULTI_CREATE_NAME_LEN + 1] = {};  // with its extension
    char name[MULTI_CREATE_NAME_LEN + 1] = {};
    int flags = 0;          // game-type flags
    int respawn = 0;        // 0 for campaigns
    ubyte max_players = 0;
    ubyte valid_status = 255;  // 0 valid on the tracker, 1 not confirmed, 255 unknown
};
// The two lists of the create-game screen (on a standalone server the
// server's own, sent to its host), at most 200 entries each.
extern multi_create_info Multi_create_mission_list[MULTI_CREATE_MAX_LIST_ITEMS];
extern int Multi_create_mission_count;
extern multi_create_info Multi_create_campaign_list[MULTI_CREATE_MAX_LIST_ITEMS];
extern int Multi_create_campaign_count;
// Switches the create-game screen to a list (0 missions, 1 campaigns, -1
// the current one), recounts the shown entries and selects the first.
void multi_create_set_mode(int mode);

// Empties the join screen's list of found games.
void multi_join_reset_list();
// Opens the join screen.
void multi_join_game_enter();
// One frame of the join screen; the frame time is not needed.
void multi_join_game_frame(float frametime);
// Closes the join screen.
void multi_join_game_leave();
// Opens the create-game screen.
void multi_host_setup_init();
// One frame of the create-game screen; the frame time is not needed.
void multi_create_game_frame(float frametime);
// Closes the create-game screen.
void multi_host_setup_close();
// Opens the client setup screen.
void multi_join_wait_init();
// One frame of the client setup screen.
void multi_join_wait_do();
// Closes the client setup screen.
void multi_join_wait_close();
// Sets the hosted netgame up afresh (the host of a standalone game: the
// record the start-game screen edits); the start-game screen's first step.
void multi_start_game_netgame_init();
// Opens the start-game screen.
void multi_start_game_init();
// One frame of the start-game screen.
void multi_start_game_do();
// Closes the start-game screen.
void multi_start_game_close();
// Opens the host options screen.
void multi_host_options_init();
// One frame of the host options screen.
void multi_host_options_do();
// Closes the host options screen.
void multi_host_options_close();
// The respawn maximum the host options screen holds the typed respawn count
// to: the respawn count kept for the create game screen's selected entry
// (among the mission list's entries its filter shows, or the campaign
// list's entry at that position); -1 when nothing is selected. The create
// game screen answers it.
int multi_create_selected_respawns();
// Opens the mission sync screen.
void multi_sync_init();
// One frame of the mission sync screen.
void multi_sync_do();
// Closes the mission sync screen.
void multi_sync_close();
// Starts the launch countdown once.
void multi_sync_start_countdown();
// The count last received in the launch countdown while the sync screen
// is up, -1 before one.
void multi_sync_set_countdown(int count);
// Set by the mission load packet: the mission is loaded on this machine.
void multi_sync_set_mission_loaded(int loaded);
int multi_sync_mission_loaded();

// The icons shared by the multiplayer screens, by index: 0 "DotRed",
// 1 "DotGreen", 2 "OvalGreen", 3 "OvalGreen01", 4 "OvalRed", 5 "OvalRed01",
// 6 "mp_coop", 7 "mp_teams", 8 "mp_furball", 9 "icon-brontell",
// 10 "icon-valid". 2 to 5 are the team icons (team 0 green, team 1 red, the
// "01" variants a team captain), 11 pixels wide. A handle is -1 while its
// icon is not loaded.
#define MULTI_NUM_COMMON_ICONS 11
#define MICON_TEAM0 2
#define MICON_TEAM0_SELECT 3
#define MICON_TEAM1 4
#define MICON_TEAM1_SELECT 5
#define MICON_VALID 10
extern int Multi_common_icons[MULTI_NUM_COMMON_ICONS];

// Loads the eleven icons by name (a failed load leaves -1); nothing on a
// standalone server. Called once by the network start-up.
void multi_common_load_icons();
// Unloads every loaded multiplayer icon (program shutdown); nothing on a
// standalone server.
void multi_common_unload_icons();
// Draws the voice-chat status icon (refused: "DotRed", recording:
// "DotGreen") at the top left.
void multi_common_render_voice_icon();
// The background bitmap of the multiplayer screen now shown (each screen
// keeps its own); -1 when none.
int multi_screen_background();
// Each screen's background handle, -1 while it is not up.
int multi_join_game_background();
int multi_create_game_background();
int multi_client_setup_background();
int multi_start_game_background();
int multi_host_options_background();

// The multiplayer side of the debriefing screen: set-up, one frame, close,
// the accept, replay and leave requests, and the host's choice (1 accepted).
void multi_stats_debrief_init();
void multi_stats_debrief_frame();
void multi_debrief_close();
void multi_debrief_accept_request();
void multi_debrief_replay_request();
void multi_debrief_leave_request();
int multi_stats_debrief_choice();
// The host's statistics decision as it reaches this machine: the first
// one counts (shown and logged, and passed on by the host or the server).
void multi_debrief_stats_accept();
void multi_debrief_stats_toss();
// Back to no decision (a new debriefing, a test).
void multi_debrief_level_reset();
// The game ended for good while the player sits in the debriefing: its
// continue and exit buttons then only leave the game.
void multi_debrief_game_ended();
// Releases the interface palette image the multiplayer screens may hold
// (leaving a netgame).
void multi_common_unload_palette();
// The create game screen's lists (a standalone server's at its start): the
// multiplayer missions (each looked up in "mvalid.cfg") and the multiplayer
// campaigns the host may choose from.
void multi_create_load_missions();
void multi_create_load_campaigns();
// The server's per-frame debriefing work (statistics, player states).
void multi_debrief_server_frame();
// Restarts the counter of the debriefing's statistics exchange (a server
// entering its debriefing).
void multi_debrief_stats_restart();
// The pilot information popup for the net player at the index: runs its own
// modal loop (the current state's background work, network step included,
// goes on each frame) and returns when it is closed. Nothing while it is up
// already, nor for an index outside 0..11 or a slot without a connected
// player.
void pilot_info_popup_frame(int net_player_index);
// 1 while the pilot information popup is up.
int pilot_info_popup_active();
// Ends the popup's loop at its next test (nothing when it is not up).
void pilot_info_popup_close();
// The player is leaving the game: when the popup shows it, it moves to the
// previous listed participant, else the next, else closes.
void pilot_info_popup_player_removed(const net_player *pl);
// The join screen's list slider follows the number of found games.
void multi_join_update_slider();

#endif

/*
 * The standalone server: a machine that runs a netgame without a player,
 * a window or sound ("-standalone"). It lives in three game states: the
 * main state while the game forms, the wait state while the mission runs
 * and the post-game state during the debriefing.
 *
 * Invariants callers rely on:
 * - Its local net player is entry 0, callsign "server", flags connected,
 *   server, mission file held and networking, never the host; it is the
 *   netgame's server entry and is never counted as a player.
 * - The operator-window hooks below are the places where an operator window
 *   would show the server's life. There is no such window: every hook does
 *   nothing, and the two questions answer 0 (no).
 * - An interrupt or termination signal ends the program through the game's
 *   own quit event, so that it shuts down as from a menu.
 */
#ifndef NETWORK_STAND_SERVER_H
#define NETWORK_STAND_SERVER_H

#include "globalincs/pstypes.h"

struct net_player;

// The state texts each state passes to standalone_set_state_text.
#define STANDALONE_TEXT_MAIN_INIT "Main Init"
#define STANDALONE_TEXT_MAIN_DO "Main Do"
#define STANDALONE_TEXT_MAIN_CLOSE "Main Close"
#define STANDALONE_TEXT_WAIT_DO "Wait Do"
#define STANDALONE_TEXT_WAIT_CLOSE "Wait Close / Game Play"
#define STANDALONE_TEXT_POSTGAME "Postgame / Send Stats"

// Starts (or restarts) the server: game mode, protocol, a cleared netgame in
// the forming state, the multiplayer reset, the local entry "server", the
// options and the mission and campaign lists. Enter function of the main
// state, except when it comes back from the post-game state with no quit
// pending.
void standalone_main_init();
// One frame of the main state: gives the processor back for 10 ms, so that
// an idle server does not spin.
void standalone_main_do();
// Leave function of the main state.
void standalone_main_close();
// Enter function of the wait state: the step timers and the server's own
// ship in the mission.
void standalone_wait_init();
// One frame of the wait state; the mission runs in the network step.
void standalone_wait_do();
// Leave function of the wait state.
void standalone_wait_close();
// Enter function of the post-game state: the mission's goals resolved,
// the campaign advanced, the local entry accepting the debriefing.
void standalone_postgame_init();
// One frame of the post-game state: once every client (the server itself
// skipped) has reached the debriefing, the netgame enters its debriefing
// state (6), the clients get the update and the debriefing stages; from
// then on the server's debriefing step runs.
void standalone_postgame_do();
// Leave function of the post-game state; does nothing.
void standalone_postgame_close();

// Every network step of a standalone server: when an interrupt or
// termination signal came since the last call, logs it and posts the quit
// event.
void standalone_check_quit_signal();

// When a standalone server's game ends: closes the level, removes every net
// player but the server, starts the server afresh when it is in its main
// state, and posts the event that brings it back there.
void standalone_reset();

// --- Operator-window hooks: all empty (see above) ---

// The operator window is created (program start).
void standalone_create_window();
// Every state function, the multiplayer pause screen and the debriefing tell
// what the server is doing (the STANDALONE_TEXT_ texts, among others); a
// blocking tracker query tells its progress through it between its start
// and end hooks.
void standalone_set_state_text(const char *text);
// A chat line was shown; player_index -1 for a line of the game itself.
void standalone_add_chat_text(const char *text, int player_index);
// A player joined, or is about to be removed.
void standalone_add_player(const net_player *pl);
void standalone_remove_player(const net_player *pl);
// The netgame's options, name, mode or mission changed (received or reset).
void standalone_netgame_options_changed();
void standalone_set_game_name(const char *name);
void standalone_set_mission_name(const char *name);
// A blocking tracker query (the validations, the ban list) starts or ends.
void standalone_tracker_query_start();
void standalone_tracker_query_end();
// A pong from the player arrived.
void standalone_update_player_ping(const net_player *pl);
// The per-frame refresh of both network steps.
void standalone_do_window_frame();
// The other start hooks of the main state's start-up.
void standalone_reset_timestamps();
// The per-mission player reset.
void standalone_reset_player_list();
// The mission's goals and events were checked (each goal pass of the
// mission frame).
void standalone_update_goals();
// The campaign's current mission changed: its mission and campaign names.
void standalone_campaign_update(const char *mission_name, const char *campaign_name);
// A callsign of "multi.cfg"'s ban list ("+ban").
void standalone_add_ban(const char *callsign);
// Whether the operator asks the first joiner for the server password, and
// whether the operator's ban list holds a callsign: both answer 0 (no).
int standalone_requires_password();
int standalone_is_banned(const char *callsign);
// standalone_reset's reset of the window.
void standalone_reset_window();
// The in-flight frame: the mission time (seconds) and the frame rate
// (frames per second).
void standalone_show_mission_time(float seconds);
void standalone_show_framerate(float fps);

#endif

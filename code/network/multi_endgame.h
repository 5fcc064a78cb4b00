/*
 * Leaving and ending a multiplayer game.
 *
 * Invariants callers rely on:
 * - Every way out of a netgame goes through multi_request_quit. A client
 *   leaves at once on its own decision, or at its next network step when a
 *   reason comes from the server or the core; a server tells its clients
 *   and waits at most 5 s for them to disconnect before tearing down.
 * - The quit state lasts until multi_quit_state_reset (a new multiplayer
 *   level): once leaving, multi_quit_pending stays 1.
 */
#ifndef NETWORK_MULTI_ENDGAME_H
#define NETWORK_MULTI_ENDGAME_H

#include "globalincs/pstypes.h"

// Leaves or ends the netgame; 1 when leaving goes ahead or is under way,
// 0 when refused or cancelled. prompt: 0 none, 1 the host's warning, 2 the
// question, 3 the warning for the host and the question for anyone else.
// reason (notify code) and kind (error code) both -1: the player's own
// decision; error: an operating-system error number to show, or -1.
int multi_request_quit(int prompt, int reason, int kind, int error);
// The error code after a mission that cannot be loaded: "Failed to load
// mission file properly".
#define MULTI_QUIT_LOAD_FAILED 3
// Nonzero while a quit or the end of the netgame is in progress.
int multi_quit_pending();

// A client asks the server to end the game; the server ends it.
void multi_handle_endgame_request();

// Clears the quit state (a new multiplayer level).
void multi_quit_state_reset();
// The per-frame end-of-game work of both network steps; not re-entered.
void multi_wait_clients_disconnect();
// The poll of the server's waiting popup: 1 once the wait is over (time
// up or no other player connected), else 0.
int multi_wait_clients_poll();
// Tears the netgame down: the player-left notice, every connection closed,
// back to the join screen with the reason popup (a standalone server
// resets itself instead).
void multi_quit_finish();
// Explains a reason or kind in a popup ("WSAERROR" and the error number in
// front unless it is -1); when a popup is up it is asked to close instead.
void multi_quit_reason_popup(int reason, int kind, int error);
// 1 when the netgame's kill limit is above 0 and a connected player (not a
// standalone server, not an observer) has reached it.
int multi_kill_limit_reached();

#endif

/*
 * Leaving and ending a multiplayer game.
 */
#ifndef NETWORK_MULTI_ENDGAME_H
#define NETWORK_MULTI_ENDGAME_H

#include "globalincs/pstypes.h"

// Leaves or ends the netgame; 1 when leaving goes ahead or is under way,
// 0 when refused or cancelled.
int multi_request_quit(int prompt, int reason, int kind, int error);
// Nonzero while a quit or the end of the netgame is in progress.
int multi_quit_pending();

// A client asks the server to end the game; the server ends it.
void multi_handle_endgame_request();

// Clears the quit state (a new multiplayer level).
void multi_quit_state_reset();
// The per-frame end-of-game work of both network steps.
void multi_wait_clients_disconnect();
// 1 when the netgame's kill limit is above 0 and a connected player (not a
// standalone server, not an observer) has reached it.
int multi_kill_limit_reached();

#endif

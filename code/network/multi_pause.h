/*
 * The multiplayer pause: the server's decision to pause the netgame for
 * everybody and to resume it, and the pause screen (GS_STATE_MULTI_PAUSED)
 * every machine shows over a still picture of the game meanwhile.
 *
 * Invariants callers rely on:
 * - Only the server decides. A client follows the server's CLIENT_STATUS
 *   through multi_pause_remote_pause and multi_pause_remote_unpause, and
 *   asks for a change with multi_pause_request.
 * - Only the host or the player who paused may resume.
 * - No pause or resume is taken during the briefing, the loadout screens,
 *   the mission sync, the debriefings and the standalone server's wait and
 *   post-game states.
 * - The still picture lives from the first entry of the pause screen until
 *   it is left for a state that is not shown over the game, so the way to
 *   the options screen and back keeps it.
 */
#ifndef NETWORK_MULTI_PAUSE_H
#define NETWORK_MULTI_PAUSE_H

#include "globalincs/pstypes.h"

struct net_player;

// 1 while the netgame is paused.
extern int multi_paused;
// The player who paused the game, null none.
extern net_player *multi_pauser;

// Enter function of GS_STATE_MULTI_PAUSED: sets the screen up; nothing
// outside multiplayer or while it is already up.
void multi_pause_init();
// One frame of the multiplayer pause screen.
void multi_pause_frame();
// Leave function; nothing unless set up. free_picture 1 also frees the
// saved picture of the game (0 keeps it for the way back).
void multi_pause_close(int free_picture);

// The local pause key: 1 pause, 0 resume. The server decides at once for
// its own player; a client sends MULTI_PAUSE_REQUEST to the server.
void multi_pause_request(int pause);

// Server: the decision on a request of pl (null: nothing) to pause (1) or
// resume (0) the netgame; a change is reported to every other player.
void multi_pause_apply(net_player *pl, int pause);

// The server's status says paused, or running: the game follows here
// (nothing when it already is so). The pauser is set by the caller. On a
// server the change is reported as multi_pause_apply reports it.
void multi_pause_remote_pause();
void multi_pause_remote_unpause();

// Not paused, no pauser, no unpause time (a new multiplayer level).
void multi_pause_reset();

// Asked before a key is used: 1 during the first second after a pause
// screen closed, when the key state is flushed and the key is thrown away.
int multi_pause_eat_keys();

#endif

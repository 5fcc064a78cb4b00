/*
 * The multiplayer pause screen.
 */
#ifndef NETWORK_MULTI_PAUSE_H
#define NETWORK_MULTI_PAUSE_H

#include "globalincs/pstypes.h"

// 1 while the netgame is paused.
extern int multi_paused;
struct net_player;
// The player who paused the game, null none.
extern net_player *multi_pauser;

// Opens the multiplayer pause screen.
void multi_pause_init();
// One frame of the multiplayer pause screen.
void multi_pause_frame();
// Closes it; free_picture 1 also frees the saved picture of the game.
void multi_pause_close(int free_picture);

// Asks the server to pause (1) or unpause (0) the game.
void multi_pause_request(int pause);

struct net_player;
// Server: pauses (1) or resumes (0) the netgame on behalf of the player.
void multi_pause_apply(net_player *pl, int pause);

// A client follows the server's status: pauses, or resumes, the game here
// (nothing when it already is so). The pauser is set by the caller.
void multi_pause_remote_pause();
void multi_pause_remote_unpause();

// Not paused, no pauser (a new multiplayer level).
void multi_pause_reset();

// 1 within a second after the pause began or ended (the key state is then
// flushed), so that the keys of the pause do not reach the game.
int multi_pause_eat_keys();

#endif

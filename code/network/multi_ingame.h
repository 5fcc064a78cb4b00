/*
 * Joining a game in progress.
 */
#ifndef NETWORK_MULTI_INGAME_H
#define NETWORK_MULTI_INGAME_H

#include "globalincs/pstypes.h"

// Opens the in-game join screen.
void multi_ingame_join_init();
// One frame of the in-game join screen.
void multi_ingame_join_do();
// Closes the in-game join screen.
void multi_ingame_join_close();

// The joiner's step of the mission sync screen's init (its in-game join
// mode); the screen's frame and close have no in-game join steps.
void multi_ingame_sync_init();

// Server: the per-frame work for players joining the game in progress.
void multi_ingame_server_frame();

// An observer joining in progress enters the mission as an observer once
// the server has sent it in.
void multi_ingame_observer_finish();

#endif

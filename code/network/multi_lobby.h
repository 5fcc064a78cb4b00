/*
 * The online lobby and chat screen.
 */
#ifndef NETWORK_MULTI_LOBBY_H
#define NETWORK_MULTI_LOBBY_H

#include "globalincs/pstypes.h"

// Opens the online lobby and its chat connection.
void online_lobby_init();
// One frame of the online lobby.
void online_lobby_frame();
// Closes the online lobby and its chat connection.
void online_lobby_close();

#endif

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
// Closes the online lobby; quits the chat with "Exiting" when it is still
// registered (Games and Exit have sent their own message).
void online_lobby_close();
// The lobby's buttons 0 to 14: Games (14) quits the chat and goes to the
// join screen, Exit (12) quits and goes to the main menu, Help (13) does
// nothing, the others play the refusal sound.
void online_lobby_button_pressed(int button);

#endif

/*
 * The standalone server's game states.
 */
#ifndef NETWORK_STAND_SERVER_H
#define NETWORK_STAND_SERVER_H

#include "globalincs/pstypes.h"

// Opens the standalone main state (enter function of its state).
void standalone_main_init();
// One frame of the standalone main state.
void standalone_main_do();
// Closes the standalone main state (leave function of its state).
void standalone_main_close();
// Opens the standalone wait state (enter function of its state).
void standalone_wait_init();
// One frame of the standalone wait state; does nothing.
void standalone_wait_do();
// Closes the standalone wait state (leave function of its state).
void standalone_wait_close();
// Opens the standalone post-game state (enter function of its state).
void standalone_postgame_init();
// One frame of the standalone post-game state.
void standalone_postgame_do();
// Leave function of the standalone post-game state; does nothing.
void standalone_postgame_close();

// Brings the standalone server back to a fresh game after a netgame ended.
void standalone_reset();

// Shows the mission time (seconds) on the standalone server's console.
void standalone_show_mission_time(float seconds);
// Shows the frame rate (frames per second) on the standalone server's console.
void standalone_show_framerate(float fps);

#endif

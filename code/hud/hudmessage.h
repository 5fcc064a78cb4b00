/*
 * HUD messages and the message scroll-back screen.
 */
#ifndef HUD_HUDMESSAGE_H
#define HUD_HUDMESSAGE_H

#include "globalincs/pstypes.h"

// Opens the scroll-back screen.
void scrollback_screen_init();
// One frame of the scroll-back screen; the frame time is not needed.
void scrollback_screen_frame(float frametime);
// Closes the scroll-back screen.
void scrollback_screen_close();

#endif

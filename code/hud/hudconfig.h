/*
 * The HUD configuration screen.
 */
#ifndef HUD_HUDCONFIG_H
#define HUD_HUDCONFIG_H

#include "globalincs/pstypes.h"

// Opens the HUD configuration screen (enter function of its state).
void hud_config_init();
// One frame of the HUD configuration screen; frametime in seconds.
void hud_config_do_frame(float frametime);
// Closes the HUD configuration screen (leave function of its state).
void hud_config_close();

#endif

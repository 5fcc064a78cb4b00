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

// The pilot's HUD configuration; only the fields read so far are laid out.
struct hud_settings {
    int radar_range;  // index into the radar ranges: 0, 1, 2 (default 2)
};
extern hud_settings Hud_settings;
#define RR_COUNT 3
// "2000 M", "10,000 M", "infinity" for ranges 0-2; "" for others.
const char *hud_radar_range_name(int range);

#endif

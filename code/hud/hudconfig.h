/*
 * The HUD configuration screen.
 */
#ifndef HUD_HUDCONFIG_H
#define HUD_HUDCONFIG_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

// Opens the HUD configuration screen (enter function of its state).
void hud_config_init();
// One frame of the HUD configuration screen; frametime in seconds.
void hud_config_do_frame(float frametime);
// Closes the HUD configuration screen (leave function of its state).
void hud_config_close();

// The configurable HUD gauges, numbered 0 to 38.
#define NUM_HUD_GAUGES 39

// The pilot's HUD configuration. The pilot file keeps every field but
// observer_mode and color_preset.
struct hud_settings {
    uint shown_mask_low;   // bit n: gauge n (0-31) is shown
    uint shown_mask_high;  // bit n: gauge 32 + n is shown
    uint popup_mask_low;   // the same bits for gauges shown only as pop-ups
    uint popup_mask_high;
    int spare_count;  // default 4; kept as one byte in the pilot file
    int spare_flags;  // default 7
    int radar_range;  // index into the radar ranges: 0, 1, 2 (default 2)
    int observer_mode;  // 1 while the observer gauge set is in force
    int color_preset;   // lit colour preset button, 0-2
    color gauge_colors[NUM_HUD_GAUGES];  // red, green, blue and alpha count
};
extern hud_settings Hud_settings;
// The copy put aside while the observer set or the screen's working copy is
// in force.
extern hud_settings Hud_settings_saved;

// Fills Hud_settings with the defaults: brightness 8, green base colour,
// every gauge green at alpha 144, all gauges but 35 and 36 shown, no pop-ups,
// radar range 2.
void hud_config_defaults();
// Copies Hud_settings_saved back into Hud_settings.
void hud_config_restore_saved();
// The gauge's bit of the shown masks (nonzero when shown); 0 outside 0..38.
int hud_config_gauge_shown(int gauge);
// The gauge's bit of the pop-up masks; 0 outside 0..38.
int hud_config_gauge_popup(int gauge);
// Reads a colour file (".hcf" added when the name has none) into the gauge
// colours; a malformed file keeps what was read before the fault.
void hud_config_color_file_read(const char *name);
#define RR_COUNT 3
// "2000 M", "10,000 M", "infinity" for ranges 0-2; "" for others.
const char *hud_radar_range_name(int range);

#endif

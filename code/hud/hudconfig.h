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
// Keeps Hud_settings in Hud_settings_saved and the HUD base colour and
// brightness beside it, as the configuration screen does on entering (its
// presets and reset change the base colour too).
void hud_config_keep_for_editing();
// Puts back what hud_config_keep_for_editing kept: the configuration, and
// the base colour and brightness with the level colours rebuilt. Once the
// screen has closed (hud_config_editing_done) only the configuration.
void hud_config_discard_edits();
// The screen has closed: the kept base colour no longer stands.
void hud_config_editing_done();
// The gauge's bit of the shown masks (nonzero when shown); 0 outside 0..38.
int hud_config_gauge_shown(int gauge);
// The gauge's bit of the pop-up masks; 0 outside 0..38.
int hud_config_gauge_popup(int gauge);
// Reads a colour file (".hcf" added when the name has none) into the gauge
// colours; a malformed file keeps what was read before the fault.
void hud_config_color_file_read(const char *name);
#define RR_COUNT 3
// The radar ranges in metres, by radar_range; missions may change the last.
extern float Radar_ranges[RR_COUNT];
// "2000 M", "10,000 M", "infinity" for ranges 0-2 (localised); null for
// others.
const char *hud_radar_range_name(int range);

// Writes the 39 gauge colours as a colour file in the players folder (".hcf"
// added when the name has none). 1 when written whole; 0, the old file kept,
// when it cannot be written or the name is empty or holds a folder separator.
int hud_config_color_file_write(const char *name);

// The gauge's configuration name in the current language; "" outside 0..38.
const char *hud_config_gauge_name(int gauge);

// The three preset base colours of the configuration screen (red, green, blue).
#define HUD_COLOR_PRESET_COUNT 3
extern const int Hud_color_presets[HUD_COLOR_PRESET_COUNT][3];

// The gauges shown to a multiplayer observer: closest attacking hostile,
// current target direction, target monitor, centre of reticle, target
// hull/shield icon, offscreen indicator, message output, offscreen range.
#define HUD_OBSERVER_SHOWN_LOW 0x0980030Cu
#define HUD_OBSERVER_SHOWN_HIGH 0x1u

struct ship;
struct ai_info;
// Multiplayer observer set-up: keeps the pilot's configuration in
// Hud_settings_saved, zeroes the HUD offsets, copies the ship and AI records
// (neither may be null) into the observer copies, and installs the observer
// gauge set.
void hud_config_as_observer(const ship *shipp, const ai_info *aip);

// Puts the kept configuration back (with the base colour and brightness
// while the configuration screen is open, as its Escape does) and returns
// to the previous state (used when multiplayer closes stacked screens).
void hud_config_cancel_and_leave();

#endif

/*
 * The HUD frame and its shared colours.
 */
#ifndef HUD_HUD_H
#define HUD_HUD_H

#include "globalincs/pstypes.h"

struct object;
#include "graphics/2d.h"

// A HUD animation: the frames of an animation file drawn at a screen
// position, with its play time.
struct hud_anim_record {
    char filename[32];
    int first_frame;  // bitmap handle, -1 when not loaded
    int num_frames;
    int sx, sy;       // screen position
    float total_time;    // seconds
    float time_elapsed;  // seconds
};

// Light green (128, 255, 128) in the HUD's alpha level.
extern color Hud_bright_green;

// Number of HUD brightness levels; level n stands for alpha 16 x (n + 1).
#define HUD_NUM_COLOR_LEVELS 16

// The base HUD colour (0..255 each; default green).
extern int Hud_color_red;
extern int Hud_color_green;
extern int Hud_color_blue;
// The base colour at each brightness level, alpha-blended.
extern color Hud_level_colors[HUD_NUM_COLOR_LEVELS];

// 1 brightens the HUD (set while the full nebula is on), else 0.
extern int Hud_contrast;
// Alpha of the HUD's flashing toggle texts: 127 in a full nebula, else 160.
extern int Hud_toggle_text_alpha;

// Keeps the warp-out indicator up for 1500 ms after an aborted warp-out.
void hud_subspace_notify_abort();

// Once per mission after it is loaded: HUD set-up.
void hud_mission_init();

// Level page-in of the HUD's bitmaps and animations.
void hud_page_in();

// Before the scene is drawn: the HUD offsets for the viewer.
void hud_offsets_update(object *viewer_obj, int in_cockpit);

// Once per simulation frame, after EMP and before particles.
void hud_frame_update();

// Flashes a text for ms milliseconds.
void hud_start_text_flash(const char *text, int ms);

// After the scene and the "$HUD:" hook, unless the hook overrides the HUD:
// the target monitor and the radar.
void hud_draw_target_monitor_pass();
void hud_radar_pass();
// The talking-head window (also when the hook overrides the HUD).
void hud_talking_head_frame();
// The 2-D gauges of one frame.
void hud_draw_2d(float frametime);
// The HUD's 3-D gauges, inside a 3-D frame of their own.
void hud_late_3d_pass(float frametime);
// Makes the HUD's default text colour current.
void hud_color_set_default();

// HUD brightness level, 0-15 (8 at start).
extern int Hud_color_level;
// Recomputes the HUD colours from the base colour and Hud_color_level.
void hud_colors_init();
// Pops up a gauge configured as a pop-up for ms milliseconds.
void hud_gauge_popup_start(int gauge, int ms);
// Flips the high-contrast HUD.
void hud_contrast_toggle();
// Flips whether the HUD is drawn.
void hud_toggle_visible();

// Non-zero while the HUD is not drawn.
int hud_is_hidden();
// 1 when the HUD gauge (0 to 38) is switched on.
int hud_gauge_is_active(int gauge);
// Shows the objective notice for a goal of the type that has become failed
// (0) or complete (1).
void hud_objective_notify_start(int goal_type, int status);

#endif

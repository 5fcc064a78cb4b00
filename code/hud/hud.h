/*
 * The HUD frame, its shared services and the status gauges of the HUD core.
 *
 * The frame initialises the HUD per mission, runs the per-frame update inside
 * the simulation step and draws the HUD over the scene in three passes (a 3-D
 * pass before the gauges, the 2-D gauges, a late 3-D pass). Every gauge draws
 * through the services here: gauge colours at a brightness code, flashing,
 * pop-ups, the on/off rules of the pilot's HUD configuration, the screen
 * offsets by which the HUD follows the view, and HUD animations.
 *
 * Invariants callers rely on:
 * - Gauges are numbered 0-38 (the configurable gauges of hudconfig.h); every
 *   service taking a gauge number ignores (or answers 0 for) numbers outside.
 * - All gauge timers are timestamps; 1 means "already past", 0 "never set".
 * - Animations load once per program run and stay loaded; a missing one is
 *   reported as a developer warning and its gauge is skipped.
 * - Main thread only.
 */
#ifndef HUD_HUD_H
#define HUD_HUD_H

#include "globalincs/pstypes.h"

struct object;
struct ship;
#include "graphics/2d.h"

// Gauge numbers used by the core (names as in the HUD configuration).
#define HUD_GAUGE_MISSION_TIME 4
#define HUD_GAUGE_RADAR 7
#define HUD_GAUGE_TARGET_MONITOR 8
#define HUD_GAUGE_CENTER_RETICLE 9
#define HUD_GAUGE_TARGET_MONITOR_EXTRA 10
#define HUD_GAUGE_PLAYER_SHIELD 12
#define HUD_GAUGE_ETS 13
#define HUD_GAUGE_WEAPONS 16
#define HUD_GAUGE_ESCORT 17
#define HUD_GAUGE_AFTERBURNER 20
#define HUD_GAUGE_WEAPON_ENERGY 21
#define HUD_GAUGE_TARGET_HULL_SHIELD 23
#define HUD_GAUGE_TALKING_HEAD 25
#define HUD_GAUGE_DAMAGE 26
#define HUD_GAUGE_MESSAGES 27
#define HUD_GAUGE_MISSILE_WARNING 28
#define HUD_GAUGE_CMEASURE 29
#define HUD_GAUGE_OBJECTIVES_NOTIFY 30
#define HUD_GAUGE_WINGMEN_STATUS 31
#define HUD_GAUGE_KILLS 33
#define HUD_GAUGE_TEXT_FLASH 35
#define HUD_GAUGE_SUPPORT 37
#define HUD_GAUGE_LAG 38

#define HUD_NUM_GAUGES 39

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

// ---------------------------------------------------------------- colours

// Number of HUD brightness levels; level n stands for alpha 16 x (n + 1).
#define HUD_NUM_COLOR_LEVELS 16

// The base HUD colour (0..255 each; default green).
extern int Hud_color_red;
extern int Hud_color_green;
extern int Hud_color_blue;
// HUD brightness level (8 at start; hud_colors_init clamps it to 0-13).
extern int Hud_color_level;
// The base colour at each brightness level, alpha-blended.
extern color Hud_level_colors[HUD_NUM_COLOR_LEVELS];
// Light green (128, 255, 128) in the HUD's alpha level.
extern color Hud_bright_green;
// 1 brightens the HUD (set while the full nebula is on), else 0.
extern int Hud_contrast;
// Alpha of the HUD's flashing toggle texts: 127 in a full nebula, else 160.
extern int Hud_toggle_text_alpha;
// Tint behind the training text box (no owner of its own; kept here).
extern color Hud_background_tint;

// Clamps the base colour and the level, rebuilds the level colours and the
// bright green, and stops every gauge flash.
void hud_colors_init();
// Rebuilds the 16 level colours only (the level is used as it is).
void hud_colors_rebuild_levels();
// Makes the level colour of Hud_color_level current.
void hud_color_set_default();
// Flips the high-contrast HUD.
void hud_contrast_toggle();
// Makes the gauge's configured colour current with the alpha of the
// brightness code: -1 normal, -2 dim, -3 bright, -4 normal following the
// gauge's flash, 0..15 fifteen times the code, above 15 225, other negative
// values 0.
void hud_gauge_set_color(int gauge, int brightness = -1);
// Makes current the colour in which an object is shown (tag, IFF), the bright
// variant when bright is set. Nothing for a null object.
void hud_color_for_object(const object *objp, int bright);

// ---------------------------------------------------------------- gauge rules

// 1 when the gauge is drawn: in the view from the current target exactly the
// alternate set (centre of reticle, target monitor, extra target info,
// message output, comm video), else the configuration's shown bit.
int hud_gauge_is_active(int gauge);
// 1 when the configuration makes the gauge a pop-up.
int hud_gauge_is_popup(int gauge);
// Pops up a gauge configured as a pop-up for ms milliseconds.
void hud_gauge_popup_start(int gauge, int ms);
// 0 for a gauge that is not a pop-up; else 1 while its timer is 0 or running.
int hud_gauge_popup_showing(int gauge);
// Every pop-up timer becomes 1 (ended).
void hud_popup_timers_reset();
// Flashes a gauge for 5000 ms, toggling every 200 ms.
void hud_gauge_flash_start(int gauge);
// -1 when the gauge's flash has ended; else its current on/off phase (0/1),
// toggled when due.
int hud_gauge_flash_state(int gauge);

// ---------------------------------------------------------------- visibility

// Whether the HUD is drawn (1 at start and at each mission start).
void hud_set_visible(int on);
// Flips whether the HUD is drawn.
void hud_toggle_visible();
// Non-zero while the HUD is not drawn.
int hud_is_hidden();
// Non-zero: only the message gauges, the talking head and the training text.
void hud_set_messages_only(int on);

// ---------------------------------------------------------------- offsets

// Pixel offsets (base resolution) added to every gauge position.
extern float Hud_offset_x;
extern float Hud_offset_y;
// Before the scene is drawn: the offsets for the viewer (0 unless the viewer
// is the player's object seen from the cockpit).
void hud_offsets_update(object *viewer, int in_cockpit);
// Clip rectangle moved by the offsets, in base coordinates.
void hud_clip_with_offsets(int x, int y, int w, int h);
// The whole screen moved by the offsets.
void hud_clip_full_with_offsets();
// Saves (1) or restores (0) the 3-D view state around gauges that draw 3-D
// views of their own.
void hud_view_state_save_restore(int save);

// ---------------------------------------------------------------- texts

// Replaces every "1" of the text, in place, by the font's narrow one (the
// language's special-character base + 1). Nothing for a null text.
void hud_text_fix_ones(char *text);
// Flashes a text for ms milliseconds; a null text clears it. A running "Emp"
// flash is not replaced. The text is copied as it is (never a format).
void hud_start_text_flash(const char *text, int ms);

// ---------------------------------------------------------------- animations

// A record for the file at (x, y), nothing loaded yet.
void hud_anim_prepare(hud_anim_record *rec, int x, int y, const char *filename);
// Loads the frames: 0, or -1 with a developer warning when the file cannot
// be loaded.
int hud_anim_load(hud_anim_record *rec);
// Advances and draws one frame: 1 drawn (or hidden by EMP), 0 finished
// without loop or hold, or not loadable.
int hud_anim_render(hud_anim_record *rec, float frametime, int alpha_only = 1, int loop = 1, int hold_last = 0,
                    int reverse = 0, bool resize = true, bool mirror = false);

// ---------------------------------------------------------------- frame

// Once per mission after it is loaded: HUD set-up.
void hud_mission_init();
// Level page-in of the HUD's bitmaps and animations.
void hud_page_in();
// Once per simulation frame, after EMP and before particles.
void hud_frame_update();
// After the scene and the "$HUD:" hook, unless the hook overrides the HUD:
// the target monitor and the radar.
void hud_draw_target_monitor_pass();
void hud_radar_pass();
// Clears the talking-head window (also when the hook overrides the HUD).
void hud_talking_head_frame();
// The 2-D gauges of one frame.
void hud_draw_2d(float frametime);
// The HUD's 3-D gauges, inside a 3-D frame of their own.
void hud_late_3d_pass(float frametime);
// Stops the HUD's engine sound (level close).
void hud_engine_sound_stop();

// ---------------------------------------------------------------- status gauges

// Lowered by the rearm step, set by the AI, read by the support gauge
// (seconds of rearming left).
extern float Hud_rearm_countdown;

// Shows the objective notice for a goal type (0 primary, 1 secondary, 2
// bonus) that became complete (1) or failed (0).
void hud_objective_notify_start(int goal_type, int status);
// Keeps the warp-out notice up for 1500 ms after an aborted warp-out.
void hud_subspace_notify_abort();
// The support view: the player's rearm began, ended (at once or showing the
// result for 2 s) or was aborted.
void hud_support_view_begin();
void hud_support_view_end(int at_once);
void hud_support_view_abort();
// The first live support ship with a rearm goal for the object's ship; its
// object number or -1.
int hud_support_find_servicer(const object *objp);
// Estimated seconds until the support ship (object number) reaches the ship
// it services; 0 when it services none or is docked.
int hud_support_eta_seconds(int support_objnum);

// Draw operations of the status gauges (called by hud_draw_2d).
void hud_mission_time_draw();
void hud_kills_gauge_draw();
void hud_talking_head_draw();
void hud_support_gauge_draw();
void hud_damage_gauge_check();
void hud_damage_gauge_draw();
void hud_subspace_notify_draw();
void hud_objective_notify_draw();
void hud_orders_download_draw();
void hud_text_flash_draw(const char *text, int y, int bright);
void hud_lag_gauge_draw();
void hud_ping_text_draw();
void hud_voice_status_draw();

// Status gauge state set up at mission start (hudstatus.cpp).
void hud_status_mission_init();
void hud_status_page_in();

#endif

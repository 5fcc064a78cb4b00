/*
 * Radar style selection: the standard flat radar or the orb, chosen once at
 * start-up and never changed.
 *
 * Invariants callers rely on:
 * - The rest of the program reaches the radar only through the operation
 *   table Radar_mode_functions (the wrappers of radar.h call its slots); every
 *   slot is filled once radar_setup has run, and all are null before.
 * - Current_radar_settings points at the installed style's settings record;
 *   every per-resolution field is indexed by gr_screen.res (0 for 640x480,
 *   1 for 1024x768).
 */
#ifndef RADAR_RADARSETUP_H
#define RADAR_RADARSETUP_H

#include "globalincs/pstypes.h"

struct object;
struct color;
struct radar_blip;

#define RADAR_STYLE_STANDARD 0
#define RADAR_STYLE_ORB 1

#define RADAR_NUM_RESOLUTIONS 2
#define RADAR_ANIM_NAME_LEN 32
// Range settings of the pilot's HUD configuration: "2k", "10k", unlimited.
#define RADAR_NUM_RANGES 3

// The settings of one radar style, one value per base resolution.
struct radar_settings {
    int size[RADAR_NUM_RESOLUTIONS][2];          // width, height
    float center[RADAR_NUM_RESOLUTIONS][2];      // flat projection centre x, y
    int gauge_pos[RADAR_NUM_RESOLUTIONS][2];     // where the radar bitmap goes
    char anim_name[RADAR_NUM_RESOLUTIONS][RADAR_ANIM_NAME_LEN];
    int normal_blip_size[RADAR_NUM_RESOLUTIONS];
    int target_blip_size[RADAR_NUM_RESOLUTIONS];
    int range_text_pos[RADAR_NUM_RESOLUTIONS][RADAR_NUM_RANGES][2];
};

// The fourteen operations of a radar style, in table order.
struct radar_mode_functions {
    // Colour record and blip kind of a ship, weapon or jump node; bright 0/1.
    void (*radar_blip_classify)(object *objp, int bright, color **clr, int *kind);
    // A blip displaced at random (static).
    void (*radar_draw_blip_static)(radar_blip *blip);
    // A distorted blip that flickers.
    void (*radar_draw_blip_flicker)(radar_blip *blip);
    // The radar's background bitmap.
    void (*radar_draw_gauge_bitmap)();
    // All twelve blip lists; is_static draws every blip with static.
    void (*radar_draw_blips)(int is_static);
    // One blip glyph at x, y (flat style; nothing in the orb).
    void (*radar_draw_blip_at)(int x, int y, int size);
    // The range setting's text.
    void (*radar_draw_range_text)();
    // Start of a flight frame: the lists emptied, the frame's measures taken.
    void (*radar_frame_start)();
    // The whole radar gauge; the frame time (seconds) is not used.
    void (*radar_frame_draw)(float frametime);
    // Loads the style's resources (right after installation).
    void (*radar_style_init)();
    // Mission start: static, death and flicker state reset.
    void (*radar_level_reset)();
    // Empties all lists.
    void (*radar_clear_blips)();
    // Pages in the radar animation frames as alpha-only bitmaps.
    void (*radar_preload_bitmaps)();
    // Turns one object into a blip for this frame.
    void (*radar_add_contact)(object *objp);
};

extern radar_mode_functions Radar_mode_functions;

// The two styles' settings records (the same values; filled by the first
// radar_setup call) and the installed style's one (null before radar_setup).
extern radar_settings Radar_settings_standard;
extern radar_settings *Current_radar_settings;

// Non-zero: the radar also shows objects that AWACS rules hide from the
// player. 0 at start; switched by the console command "see_all".
extern int Radar_see_all;

// Once at start-up: installs style 0 (standard) or 1 (orb) and runs its
// initialisation; any other style is fatal ("unknown radar mode specified").
void radar_setup(int style);

#endif

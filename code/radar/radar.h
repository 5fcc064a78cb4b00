/*
 * The radar: ships, bombs and jump nodes around the player's ship as blips,
 * gathered each frame and drawn by the installed style (radarsetup.h).
 *
 * Invariants callers rely on:
 * - Blips come from a fixed pool of RADAR_MAX_BLIPS taken in order each
 *   frame; they live until the next radar_frame_start. A full pool drops the
 *   frame's further contacts silently.
 * - Twelve circular lists with sentinel heads (dim and bright, six kinds
 *   each) hold the frame's blips in the order they were added.
 * - The wrappers below call the installed style's slot and do nothing
 *   before a style is installed.
 * - Main thread only.
 */
#ifndef RADAR_RADAR_H
#define RADAR_RADAR_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"
#include "math/vecmat.h"
#include "object/object.h"
#include "radar/radarsetup.h"

#define RADAR_MAX_BLIPS 150

// Blip kinds (list index within a group), drawn in the order 0, 3, 1, 5, 2, 4.
#define RADAR_BLIP_JUMP_NODE 0
#define RADAR_BLIP_NAVBUOY_CARGO 1
#define RADAR_BLIP_BOMB 2
#define RADAR_BLIP_WARPING 3
#define RADAR_BLIP_TAGGED 4
#define RADAR_BLIP_NORMAL_SHIP 5
#define RADAR_BLIP_KINDS 6

// Blip flags.
#define RADAR_BLIP_CURRENT_TARGET 0x1
#define RADAR_BLIP_DISTORTED 0x4

// Rows of Radar_blip_colors; entry 0 beyond the bright range, 1 within it.
#define RADAR_COLOR_BOMB 0
#define RADAR_COLOR_NAVBUOY_CARGO 1
#define RADAR_COLOR_WARPING 2
#define RADAR_COLOR_JUMP_NODE 3
#define RADAR_COLOR_TAGGED 4
#define RADAR_COLOR_ROWS 5

// The game sound that loops while blips are drawn with static.
#define RADAR_STATIC_SOUND 48

struct radar_blip {
    radar_blip *prev, *next;
    int x, y;        // flat style: screen position in base-resolution HUD coordinates
    int size;        // normal or target blip size, set when drawn
    int flags;       // RADAR_BLIP_ bits
    color *blip_color;
    vec3d position;  // orb style: the contact's place in the orb
};

// ---------------------------------------------------------------- callers' wrappers

// Offers an object to the radar as a contact for this frame.
void radar_add_contact(object *obj);
// Start of a flight frame (not on a standalone server).
void radar_frame_start();
// Mission start (not on a standalone server).
void radar_level_reset();
// Level page-in of the radar's bitmaps.
void radar_preload_bitmaps();
// The radar's per-frame drawing through the installed style (the frame time
// in seconds is passed on and not used).
void radar_frame_draw(float frametime);

// ---------------------------------------------------------------- state shared by the styles

// The radar animation: first frame handle (-1 when not loaded) and count.
extern int Radar_gauge_first_frame;

// ---------------------------------------------------------------- shared operations

// The range setting of the pilot's HUD configuration, clamped to 0..2.
int radar_range_setting();
// The installed settings' values for the current resolution.
const radar_settings *radar_current_settings();
int radar_res();

// Flat projection of a contact at rel (player frame: x right, y up, z
// forward) at distance dist, for resolution res: the blip's base-resolution
// screen position. Contacts straight ahead or behind land on the centre;
// the rest are clamped inside the rim (width - 5).
void radar_flat_project(const vec3d *rel, float dist, int res, int *x, int *y);
// Orb placement: the unit direction of rel scaled by dist / bright_range,
// clamped to 0.75..1.25.
void radar_orb_place(const vec3d *rel, float dist, float bright_range, vec3d *out);

// The AWACS level at which the player sees the object: 1.5 without a player
// ship or for a ship the player's team sees, else the AWACS query's level.
float radar_awacs_level(object *objp);
// The contact steps after the AWACS query: filters, range, pool, brightness,
// classification, placement by the style (orb non-zero: the orb's 3-D
// place), distortion. radar_add_contact of both styles runs it.
void radar_add_contact_at_level(object *objp, float awacs_level, int orb);

// Sensor state of one frame from the sensor strength (negative when
// disrupted) and skill level; 1 when blips may be drawn.
int radar_sensor_state_update(float strength, int skill_level);
// Flips static when due; EMP forces it on.
void radar_static_step();
// Draws the blips with or without static, starting or stopping the static
// loop to match.
void radar_blips_and_static_sound(int blips_allowed);
// Stops the static loop (level end).
void radar_static_sound_stop();

// One list [bright][kind]: each blip in its colour at its size, through the
// installed style's static or flicker operation, or draw_plain for a blip
// drawn as it is.
typedef void (*radar_plain_blip_fn)(radar_blip *blip);
void radar_draw_blip_list(int kind, int bright, int is_static, radar_plain_blip_fn draw_plain);
// Draws the lists in the fixed order (kinds 0, 3, 1, 5, 2, 4), dim then bright.
void radar_draw_lists(int is_static, radar_plain_blip_fn draw_plain);
// The flicker channel of a blip: 1 when its pool index is even, else 0.
int radar_blip_flicker_channel(const radar_blip *blip);
// Advances the blip's flicker channel; 1 when the channel is on.
int radar_flicker_channel_step(int channel);

// Operations shared by both styles (they fill the same slots).
void radar_blip_classify(object *objp, int bright, color **clr, int *kind);
void radar_draw_gauge_bitmap();
void radar_draw_range_text();
void radar_level_reset_common();
void radar_clear_blips();
void radar_preload_bitmaps_common();
// Loads the radar animation of the current resolution and builds the blip
// colours; empties the lists.
void radar_style_init_common();

// Reads the sensors and draws the gauge bitmap and range text (the first
// steps of a frame); 1 when blips may be drawn.
int radar_frame_draw_begin();

// The flat style's operations, installed by radar_setup.
void radar_fill_standard_functions(radar_mode_functions *funcs);

#endif

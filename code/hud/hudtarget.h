/*
 * Targeting: what the player can see and target, choosing and cycling the
 * player's target and targeted subsystem, and the hotkey target sets.
 */
#ifndef HUD_HUDTARGET_H
#define HUD_HUDTARGET_H

#include "globalincs/pstypes.h"
#include "hud/hudweapons.h"

struct object;
struct ship;

// Ship flags that make a ship untargetable: dying, departing or arriving by
// warp, exploding, hidden from sensors.
#define HUD_TARGET_EXCLUDE_DEFAULT 0x54004800u
extern uint Hud_target_exclude_flags;

#define HUD_TRANSMIT_RING_SIZE 10  // ships that sent the last messages
#define HUD_RETICLE_POOL_SIZE 50   // reticle candidates held at once
#define HUD_LIVE_TURRET_MAX 200    // live turrets offered on one ship
#define HUD_SENSORS_MIN_STRENGTH 0.2f
// Game sounds of targeting.
#define HUD_SND_TARGET_ACQUIRED 8
#define HUD_SND_TARGET_FAIL 28

// 1 when the player cannot see the object on the sensors; 0 for a null one.
int hud_target_hidden_from_sensors(const object *objp);

struct ship_subsys;
struct vec3d;
// Distance from viewpoint to the target's surface: a ship with a model is
// measured to its bounding box (0 inside), anything else centre to centre
// minus the target's radius; never below 0.
float hud_target_distance(const object *target, const object *viewpoint);
// World position of a subsystem's centre on obj (the object's position for a
// null subsystem) into out; returns out.
vec3d *hud_subsys_world_pos(const object *obj, const ship_subsys *subsys, vec3d *out);

// 1 when the ship's sensors allow targeting; with show_message a refusal
// says why.
int hud_sensors_working(object *ship_obj, int show_message);
// The next / previous ship of the team mask (-1: all) in object order.
void hud_target_next(int team_mask);
void hud_target_prev(int team_mask);
// The next / previous closest hostile (1) or friendly (0) ship.
void hud_cycle_closest(int hostile, int next);
// Targets the closest ship of the team mask attacking attacked_objnum (-1:
// any). 1 when it set a target.
int hud_target_closest(int team_mask, int attacked_objnum, int play_fail_sound, int fighters_only,
                       int turrets_at_attacked);
void hud_target_in_reticle();
void hud_cycle_last_transmitter();
// Drops the target and auto-targeting.
void hud_targeting_off();
void hud_target_subsys_in_reticle();
void hud_target_subsys_next();
void hud_target_subsys_prev();
void hud_cease_subsys_targeting(int show_message);
void hud_target_targets_target();
// The closest support ship servicing serviced_objnum (-1: any). 1 when found.
int hud_target_closest_repair_ship(int serviced_objnum);
void hud_cycle_uninspected_cargo(int next);
void hud_target_newest_ship();
void hud_cycle_live_turret(int next, int automatic, int only_at_player);
void hud_cycle_hostile_bomb(object *ship_obj, int next);

// The ship's remembered subsystem (slot Player_num) becomes the targeted
// one; none clears the targeted subsystem. Nothing for a null ship.
void hud_restore_remembered_subsys(ship *shipp);
// Docking or undocking of objp: flashes the target monitor's docked line
// when objp is the docked target.
void hud_note_target_docked(object *objp);
// Local EMP: a random untargetable-flag-free ship becomes the target (the
// player's own ship clears it); an invisible one changes nothing.
void hud_target_random_ship();

// Hotkey target sets 0-7: select the set's next member, add or remove an
// object (with how it was chosen), and empty a set.
void hud_target_hotkey_select(int set);
void hud_target_hotkey_add_remove(int set, object *objp, int how_to_add);
void hud_target_hotkey_clear(int set);

// Targeting level start, and the transmission ring's reset.
void hud_targeting_level_init();
void hud_transmit_ring_reset();
// Per-frame targeting steps of the HUD update.
void hud_reticle_lists_frame();
void hud_hotkey_sets_purge();
// Drops from the player's eight hotkey sets every member whose object is no
// longer in use (the loadout commit, before the mission starts).
void hotkey_sets_validate();
void hud_auto_target_check();
void hud_auto_pick_turret();
void hud_target_change_check();
// Level start of the indicator state (lead, lock, warning timers).
void hud_targeting_indicators_init();
// Indicator colours (rebuilt with the HUD colours).
void hud_targeting_colors_init();
// Off-screen indicator for a rotated vertex and world point at a distance.
struct vertex;
struct vec3d;
void hud_draw_offscreen_indicator(vertex *target_point, const vec3d *tpos, float distance);
// Late 3-D pass pieces.
void hud_show_incoming_missiles();
void hud_show_sender_bracket();
void hud_show_hotkey_set_brackets();
void hud_show_targeting_gauges(float frametime, int with_brackets);
void hud_show_remote_detonate_brackets();
// Brackets around an object's projected box in the current colour, with
// its distance (and the targeted-subsystem brackets for a ship).
void hud_show_target_brackets(object *objp);
// A filled triangle in base-resolution coordinates, either winding.
void hud_draw_filled_triangle(int x1, int y1, int x2, int y2, int x3, int y3);
// The primary bank whose weapons reach farthest (only the current bank
// unless linked; ballistic banks need ammunition); its range in *range_out.
// -1 and 0 when none reaches.
int hud_best_primary_range(float *range_out);
// Where to aim at a target point moving at target_vel, distance away, for a
// bank of bank_speed, refined with the current primary's speed; the target
// point itself for a still target or a primary speed of 0.
void hud_lead_position(const vec3d *target_point, const vec3d *target_vel, float distance, float bank_speed,
                       float primary_speed, vec3d *out);
// Milliseconds between incoming-missile beeps for the closest missile at
// distance; -1 (no beep) from 1500 on.
int hud_missile_beep_interval(float distance);

// The off-screen indicator's edge point: edge, base-resolution point on it
// and half bar length h.
#define HUD_OFFSCREEN_LEFT 0
#define HUD_OFFSCREEN_RIGHT 1
#define HUD_OFFSCREEN_TOP 2
#define HUD_OFFSCREEN_BOTTOM 3
struct hud_offscreen_shape {
    int edge;
    float x, y;
    float h;
};
// From k (dot of the player's forward vector with the direction from the
// object to the player) and the clipped screen point: 1 with the shape, 0
// when the point lies inside the screen.
int hud_offscreen_indicator_shape(float k, float sx, float sy, hud_offscreen_shape *shape);


// The weapon and energy gauges of the 2-D pass and their page-in live in
// hud/hudweapons.h.

// State of the ship's communications: 2 working, 1 damaged, 0 destroyed or
// disrupted (with show_message the HUD then says so); 2 for a null ship.
int hud_comm_state(ship *shipp, int show_message);
// Records the ship among the last ships that sent a message.
void hud_transmit_ring_add(int shipnum);

#endif

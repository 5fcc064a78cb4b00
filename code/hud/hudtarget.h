/*
 * Targeting: what the player can see and target, choosing and cycling the
 * player's target and targeted subsystem, and the hotkey target sets.
 */
#ifndef HUD_HUDTARGET_H
#define HUD_HUDTARGET_H

#include "globalincs/pstypes.h"

struct object;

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
// Weapon and energy gauges of the 2-D pass, and their page-in.
void hud_show_afterburner_gauge();
void hud_show_weapons_gauge();
void hud_show_countermeasure_gauge();
void hud_show_weapon_energy_gauge();
void hud_show_auto_icons();
void hud_targeting_page_in();

struct ship;
// State of the ship's communications: 2 working, 1 damaged, 0 destroyed or
// disrupted (with show_message the HUD then says so); 2 for a null ship.
int hud_comm_state(ship *shipp, int show_message);
// Records the ship among the last ships that sent a message.
void hud_transmit_ring_add(int shipnum);

#endif

/*
 * The ship selection screen and its model of the player wings: one record
 * per wing slot with its status bits, one icon record per ship class, the
 * ship list (the pool classes that still have ships, in class order), the
 * moves between the pool and the slots, the building of all of it from the
 * loaded mission, and the slot queries of the weapon loadout and team select
 * screens.
 *
 * Slot index everywhere = wing * 4 + position. Every move keeps the loadout
 * invariants of missionscreencommon.h; a refused move changes nothing and
 * reports interface sound 3.
 */
#ifndef MISSIONUI_MISSIONSHIPCHOICE_H
#define MISSIONUI_MISSIONSHIPCHOICE_H

#include "globalincs/pstypes.h"
#include "missionui/missionscreencommon.h"

struct anim;
struct anim_instance;

// Slot status bits. The kind of a slot ignores SS_SLOT_DISABLED: filled is
// 0x1 or 0x9, empty 0x2 or 0xA, locked 0x4 or 0x14.
#define SS_SLOT_FILLED 0x1
#define SS_SLOT_EMPTY 0x2
#define SS_SLOT_LOCKED 0x4
#define SS_SLOT_PLAYER 0x8
#define SS_SLOT_DISABLED 0x10

// Interface sounds the moves report.
#define SS_SOUND_PLACED 2
#define SS_SOUND_RETURNED 3

struct ss_slot_record {
    int status;         // SS_SLOT_ bits
    int parse_object;   // Parse_objects index while the wing has not arrived; -1 a ship (or none)
    int mission_class;  // the class the mission put here, -1 none
};

struct ss_wing_record {
    int num_slots;           // ships of the wing in use (0-4)
    int wing_num;            // Wings index, -1 record not in use
    int from_parse_objects;  // 1: the slots name parse objects
    ss_slot_record slots[MAX_WING_SLOTS];
};

#define SS_ICON_FRAMES 6
struct ss_icon_record {
    int frames[SS_ICON_FRAMES];  // normal, highlighted, selected, player, disabled, disabled own; -1 none
    int current_frame;
    int model_num;  // -1 none
    anim *selection_anim;
    anim_instance *selection_anim_instance;
};

// Used wing records (0-3), the class shown in the information box (-1
// none), the ship list's entry count and first visible row.
extern int Ship_select_num_wings;
extern int Ship_select_class;

// Opens the ship selection screen (enter function of its state); the first
// visit since the loadout screens were entered builds the window, the
// regions and the group. A missing mask is fatal.
void ship_select_init();
// One frame of the ship selection screen; frametime in seconds.
void ship_select_do_frame(float frametime);
// Releases what the screen loaded (the group's release calls it).
void ship_select_close();
// Creates the scroll, reset and capture buttons and the "Reset" label.
void ship_select_buttons_init();
// Acts on a pressed screen button by its hot spot.
void ship_select_button_pressed(int hotspot);
// Starts showing ship_class: its selection animation, or its turning model
// with "-ship_choice_3d", without an animation, or when the animation does
// not load. -1 shows nothing.
void ss_start_ship_display(int ship_class);
// Releases the playing selection animation; no class animates afterwards.
void ss_stop_ship_anim();
// The class's selection animation ("2_" name first at 1024x768), or null.
anim *ss_load_selection_anim(int ship_class);
// Releases the two wing icons of the common frame.
void ss_unload_wing_icons();

// The mouse steps of a frame: the list row under the mouse, the wing slot
// under the mouse (1 when the event was used, 0 to treat it as a click on
// the slot), the pick-up from a slot, and the drop when the button goes up.
void ss_pool_row_step(int row);
int ss_slot_region_step(int wing, int pos);
void ss_slot_pickup_step(int wing, int pos);
void ss_drop_step();

// Draws visible list row `row` (0-3) with ship_class's icon and count.
void ss_draw_pool_row(int row, int ship_class);
// Draws one wing's name and its four slot icons.
void ss_draw_wing(int wing, int hot_slot, int selected_slot, int selected_class);
// Draws the facts of Ship_select_class at the information box's origin.
void ss_draw_ship_info();

// Builds every team's pools, slots and statuses from the loaded mission, the
// ship list and the icon records; leaves the pointers on Common_team.
void ss_init_all();
// Builds one team's pool and slot records from the mission.
void ss_init_team(int team);
// Status and mission class of every used slot.
void ss_init_slot_states();
// The Reset button: the mission's ship pool, classes and weapons (not in
// multiplayer).
void ss_reset_to_mission();
// After the loadout records were replaced from outside: rebuilds the list
// and the filled/empty bits.
void ss_sync_from_loadout();
// Points the wing and icon records at team; ss_clear_team_pointers nulls
// them unless the screen is open.
void ss_set_team_pointers(int team);
void ss_clear_team_pointers();

// The moves: 1 when something changed, 0 when refused; *sound gets the
// interface sound to play (SS_SOUND_PLACED or SS_SOUND_RETURNED).
int ss_swap_slots(int from_slot, int to_slot, int *sound);
int ss_slot_to_pool(int slot, int ship_class, int *sound);
int ss_pool_to_slot(int ship_class, int slot, int *sound);
int ss_swap_pool_and_slot(int ship_class, int slot, int *sound);
// Carries out a drop classified by common_get_drop_type; plays the sound
// when player is -1; rebuilds the list and the slot bits after a change.
// Returns the move's result (0 for an unknown kind or bad index).
int ss_apply_drop(int kind, int from_slot, int from_list, int to_slot, int to_list, int player);

void ss_make_slot_empty(int slot);
void ss_make_slot_full(int slot);
void ss_refresh_empty_slot_flags();

// Ship list: the class of entry index (0 = first), -1 past the end.
int ss_list_class_at(int index);
// Rebuilds the ship list from the pool; keep_top keeps the first visible
// row when it is still below the new count.
void ss_rebuild_list(int keep_top);

// Queries. Bad slot numbers answer as an empty, unusable slot.
int ss_slot_mission_class(int slot);
int ss_slot_parse_object(int slot);
// The slot's mission class; *ship_index gets its ship (-1 a parse object)
// and *pobj its parse object index (-1 a ship). -1 for an unused record.
int ss_slot_mission_ship(int wing, int pos, int *ship_index, int *pobj);
// The name shown for the slot's ship into buffer (size bytes, always
// terminated).
void ss_slot_display_name(int wing, int pos, char *buffer, int size);
int ss_slot_locked(int slot);
int ss_slot_is_player(int slot);
int ss_slot_usable(int slot);
// The status bits of a slot (0 for a bad index).
int ss_slot_status(int slot);

// Draws one wing slot's icon at (x, y): class -1 the empty-slot icon, a
// class with icon frames its frame `frame`, one without them its model
// picture in icon colour `frame` with corner brackets (nothing when the
// model cannot be loaded or the class is out of range).
void ss_draw_slot_icon(int x, int y, int ship_class, int frame);

// Writes the wing slots into the mission's ships and waiting ships and
// removes the ships of emptied slots: 0, or -1 after showing a popup.
int ss_apply_wings_to_mission();

// For a quick start: makes the loadout's default ship the player's.
void ss_quick_start_ship(int flag);

#endif

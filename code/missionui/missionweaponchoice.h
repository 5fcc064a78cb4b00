/*
 * The weapon loadout screen and the rules of the weapon choice: which ship
 * class may carry which weapon in which bank, how many weapons a bank takes,
 * the four moves between the weapon pool and the banks, the default loadout
 * of a slot, the copy of one slot's banks to its wing, the team set-up and
 * Reset, and the conversions between a slot, a ship's weapon record and a
 * waiting ship's mission entry.
 *
 * Banks 0-2 are primary, 3-6 secondary (ship secondary bank b - 3). A
 * multiplayer client never changes a loadout: its moves go to the server as
 * requests; the server checks each request before it applies it.
 */
#ifndef MISSIONUI_MISSIONWEAPONCHOICE_H
#define MISSIONUI_MISSIONWEAPONCHOICE_H

#include "globalincs/pstypes.h"
#include "missionui/missionscreencommon.h"

struct anim;
struct anim_instance;
struct ship_weapon;
struct parse_object;

// Interface sounds of the moves.
#define WL_SOUND_PLACED 2
#define WL_SOUND_RETURNED 3

// One weapon class's icon record (per team). Frames 0-3 are drawn by state
// (normal, highlighted, selected, not allowed); 4 and 5 are kept when the
// file has them.
#define WL_ICON_FRAMES 6
struct weapon_icon {
    int frames[WL_ICON_FRAMES];  // bitmap handles, -1 none
    int still_bitmap;            // -1 none
    int model;                   // model number, -1 none
    int allowed;                 // 1 when the selected slot's class may carry the weapon
    anim *animation;             // the "$Anim:" animation, null none
    anim_instance *instance;     // its playing instance, null none
};
extern weapon_icon *Wl_icons;

// The weapon lists (classes in class order, -1 past the count).
extern int Wl_primary_list[LOADOUT_WEAPON_POOL_SIZE];
extern int Wl_primary_count;
extern int Wl_primary_top;
extern int Wl_secondary_list[LOADOUT_WEAPON_POOL_SIZE];
extern int Wl_secondary_count;
extern int Wl_secondary_top;

// Screen state the rules use: the slot whose banks are shown (-1 none), the
// weapon whose description is shown (-1 none), the carry record (-1 none)
// and whether the weapon screen has been opened for this loadout.
extern int Wl_selected_slot;
extern int Wl_shown_weapon;
extern int Wl_carried_class;
extern int Wl_carried_from_bank;
extern int Wl_carried_from_slot;
extern int Wl_inited;

// Opens the weapon loadout screen (enter function of its state; the frame
// calls it too while the screen is not open). A missing region mask is
// fatal.
void weapon_select_init();
// One frame of the weapon loadout screen; frametime in seconds.
void weapon_select_do_frame(float frametime);

// Closes the weapon loadout screen (the group's release, while Wl_inited).
void weapon_select_close();
// Releases the icon data of a weapon screen that was never opened (nothing
// when Wl_inited is set).
void wl_release_unopened();
// Wl_icons becomes null unless the weapon screen is open.
void wl_forget_icons();

// Points Wl_icons at team's icon records.
void wl_set_team_icons(int team);

// The allowed-mark bit in force: DOGFIGHT_WEAPON in a multiplayer dogfight,
// REGULAR_WEAPON otherwise.
int wl_weapon_mark_bit();
// 1 when class sc may carry weapon w (a ballistic weapon also needs the
// class's ballistic-primaries mark); 0 for bad indices.
int wl_ship_may_carry(int sc, int w);
// 1 when bank b of class sc takes weapon w (an unrestricted bank takes
// any); 0 for bad indices.
int wl_bank_accepts(int sc, int bank, int w);
// Weapons of class w that bank fits on class sc: 1 for a primary bank,
// capacity / cargo size rounded for a secondary bank; 0 for bad indices.
int wl_bank_size(int sc, int bank, int w);
// Ballistic ammunition of primary bank k of class sc for weapon w.
int wl_ballistic_ammo(int sc, int k, int w);

// A move request: from_list is the weapon carried from the list, to_list
// the weapon dropped on the list (-1 none); player is a net player index or
// -1 for this machine. 0 nothing changed, 1 done, 2 done but short of
// weapons; a client only sends the request and returns 0.
int wl_request_move(int from_bank, int from_list, int to_bank, int to_list, int slot, int player, bool quiet);
// Carries out one classified move (common_get_drop_type kinds).
int wl_apply_move(int type, int from_bank, int from_list, int to_bank, int to_list, int slot, int player,
                  bool quiet);
int wl_pool_to_empty_bank(int w, int bank, int slot, int *sound);
int wl_pool_to_filled_bank(int w, int bank, int slot, int *sound);
int wl_bank_to_bank(int from_bank, int to_bank, int slot, int *sound);

// The server's side of a client's move request: applies it only when the
// indices are in range, the classes are loaded, the requester is a
// connected player who is no observer and team select lets it change that
// slot; otherwise the request is dropped and noted in "multi.log". Returns
// the move's result, or -1 for a dropped request.
int wl_handle_move_request(int player, int from_bank, int from_list, int to_bank, int to_list, int slot);

// Copies the selected slot's banks to the other usable ships of its wing,
// reporting what could not be copied in one popup.
void wl_apply_to_wing();
// Drops what is carried anywhere but on a bank: weapons from a bank go back
// to the pool; a list weapon moved away from its pick-up point plays
// interface sound 3. The carry record is cleared.
void wl_drop_on_list();

// The loadout class sc gets in slot (all outputs -1 for sc -1).
void wl_get_default_loadout(int sc, int slot, int weapons[MAX_SHIP_WEAPONS], int counts[MAX_SHIP_WEAPONS]);
// Reconciles a proposed loadout with the current pool, taking the weapons
// out of it; a bank the pool cannot supply takes a replacement or empties.
void wl_take_from_pool(int weapons[MAX_SHIP_WEAPONS], int counts[MAX_SHIP_WEAPONS], int sc);

void wl_init_team(int team);
void wl_common_init();
// The Reset button (single player only).
void wl_reset_loadout();
void wl_select_default_slot();
// When no weapon is shown: the class of slot 0's first bank the class has
// (possibly -1), else the first primary, else the first secondary entry.
void wl_choose_shown_weapon();
// After a stored loadout replaced the pool: rebuilds the weapon lists from
// it (the slots are left alone).
void wl_rebuild_after_restore();
// Rebuilds both lists from the current pool.
void wl_rebuild_lists();

// A slot's banks into a ship's weapon record (gaps closed, ballistic
// ammunition set).
void wl_set_ship_weapons_from_slot(ship_weapon *sw, const loadout_slot *slot);
// The same for the ship of object objnum: 0 done, -1 refused (the player's
// ship would carry no weapons after the weapon screen was opened).
int wl_apply_slot_to_object(int objnum, const loadout_slot *slot);
// The banks of a waiting ship's mission entry over weapons and counts; a
// missing "pilot" entry is fatal.
void wl_get_parse_object_weapons(int pobj, int sc, int weapons[MAX_SHIP_WEAPONS], int counts[MAX_SHIP_WEAPONS]);
// A slot's banks into a waiting ship's mission entry (percentages).
void wl_set_parse_object_weapons(parse_object *pobj, const loadout_slot *slot);

// ---------------------------------------------------------------------------
// The screen (missionweaponscreen.cpp)

// Mask regions of the screen.
#define WL_FIRST_SECONDARY_ROW_REGION 10  // 10-13: secondary list rows 4-7
#define WL_FIRST_SLOT_REGION 14           // 14-25: wing slots 0-11
#define WL_FIRST_PRIMARY_ROW_REGION 28    // 28-31: primary list rows 0-3
#define WL_FIRST_BANK_REGION 32           // 32-38: bank boxes 0-6
#define WL_NUM_REGIONS 33

// Screen buttons (Wl_buttons order).
#define WL_BUTTON_PRIMARY_DOWN 0
#define WL_BUTTON_PRIMARY_UP 1
#define WL_BUTTON_SECONDARY_DOWN 2
#define WL_BUTTON_SECONDARY_UP 3
#define WL_BUTTON_RESET 4
#define WL_BUTTON_CAPTURE 5
#define WL_BUTTON_LOCK 6
#define WL_BUTTON_APPLY 7
#define WL_NUM_BUTTONS 8

// Icons and bank boxes are 56 x 24; lists show four rows each.
#define WL_ICON_W 56
#define WL_ICON_H 24
#define WL_VISIBLE_ROWS 4

// Interface sounds of the screen.
#define WL_SOUND_SCROLLED 9
#define WL_SOUND_REFUSED 10
#define WL_SOUND_ANIM 22

// Screen state: 1 when the wide layout ("b" background) is in use; the list
// row (0-7), bank and wing slot under the mouse and the bank a carried
// weapon would go to (-1 none); the region under the mouse when the left
// button last went down; the mouse at pick-up and the carried icon's offset
// from it (interface pixels).

// The overhead view: per ship class the overhead bitmap and model (-1 none)
// and an animation with its instance (never loaded here; released at close).
struct wl_overhead_entry {
    int bitmap;
    int model;
    anim *animation;
    anim_instance *instance;
};

// The weapon shown on the right: the class whose animation instance is
// current (-1 none), the turning model's angle, and the description rows
// (0-1 the title, 2-6 the description; 49 characters each) with the typing
// clock in seconds.
#define WL_DESC_ROWS 7
#define WL_DESC_ROW_LEN 50

// Clears every overhead cache entry (the team set-up).
void wl_overhead_cache_reset();

// Frame steps (see weapon_select_do_frame).
void wl_create_buttons();
void wl_button_pressed(int index);
void wl_pick_from_list(int row);
void wl_pick_from_bank(int bank);
// The mouse over bank box `bank`: 1 when a drop there used the release
// (the region is then ignored for the rest of the frame).
int wl_bank_region_step(int bank);
// 1 when the carried weapons were moved to bank `bank`; 0 when refused or
// when the mouse never left the pick-up point (the carry then ends).
int wl_drop_on_bank(int bank);

// The selected slot's ship seen from above, its bank lines and its name.
void render_overhead_view(float frametime);
// The bank boxes of slot (-1: nothing) and the icons in them.
void wl_draw_banks(int slot);

// Loads class w's icon: its "$Icon:" frames, else its model (a non-laser
// weapon without icon or tech model loads "$Model file:", failure fatal).
void wl_load_icon(int w);
// Loads class w's "$Anim:" animation ("2_" form first at 1024x768).
void wl_load_anim(int w);
// Draws class w's icon at (x, y) in the state given by the hot row or bank
// (row 0-7 or bank 0-6, else -1) and by selected_test against the shown
// weapon; with show_count, count at its left. Nothing while no slot is
// selected.
void wl_draw_icon(int w, int x, int y, int count, bool show_count, int row, int bank, int selected_test);
// Draws min(count, 9999) in grey, right-aligned 4 pixels left of x.
void wl_draw_count(int count, int x, int y);
// Fills the description rows from the shown weapon and restarts the typing.
void wl_format_description();
// Draws the description rows, typing them in over 1.5 s.
void wl_draw_description(float frametime);
// Shows class w: restarts the description and starts its animation
// (interface sound 22) unless it is shown by its model.
void wl_start_weapon_anim(int w);
// The name shown for weapon w (translated in German) into out.
void wl_weapon_display_name(int w, char *out, size_t size);

#endif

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

// One weapon class's icon record (per team).
#define WL_ICON_FRAMES 6
struct weapon_icon {
    int frames[WL_ICON_FRAMES];  // -1 none
    int still;                   // -1 none
    int model_num;               // -1 none
    anim *selection_anim;
    anim_instance *selection_anim_instance;
    int allowed;  // 1 when the selected slot's class may carry the weapon
};
extern weapon_icon Wl_team_icons[MAX_LOADOUT_TEAMS][LOADOUT_WEAPON_POOL_SIZE];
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

// Opens the weapon loadout screen (enter function of its state).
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
// Drops what is carried back on the list and clears the carry record.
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

#endif

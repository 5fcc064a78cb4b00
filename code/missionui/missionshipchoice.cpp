// The ship selection model: wing slot records, the ship list, the moves
// between the pool and the slots, the building from the loaded mission and
// the commit's write into the mission. The screen itself and its ship
// information box are in missionshipscreen.cpp.

#include "missionui/missionshipchoice.h"
#include "missionui/missionshipchoice_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "hud/hudwingmanstatus.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionweaponchoice.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multiteamselect.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ship/ship.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// parse_object.flags bits of the "+Flags:" names "player-start" and "locked".
#define SS_PARSE_FLAG_PLAYER_START P_SF_PLAYER_START_VALID
#define SS_PARSE_FLAG_LOCKED 0x400u

// Each record holds only a slot's status and its origin in the mission. The ship class and weapons
// chosen for the slot live in Cur_wing_slots under the same slot number, so the two must be kept
// in step, which refresh_slot_bits does after moves. A wing_num of -1 marks an unused block.
ss_wing_record Ship_select_wings[MAX_LOADOUT_TEAMS][MAX_WING_BLOCKS];
// Per team, and the current team's entries.
ss_wing_record *Ss_wings = nullptr;
// Indexed by ship class, like the ship pool; load_icons fills the current team's row.
static ss_icon_record Ship_select_icons[MAX_LOADOUT_TEAMS][LOADOUT_SHIP_POOL_SIZE];
ss_icon_record *Ss_icons = nullptr;

// Number of wing blocks in use, packed from block 0. At 0 there is no wing to choose from, and the
// code falls back to the team's default ship and the player's own ship.
int Ship_select_num_wings = 0;
// Ship class for the information box, -1 when there is none.
int Ship_select_class = -1;
// Derived from Cur_ship_pool by ss_rebuild_list, so it is stale after a pool change until that
// runs again.
int Ship_select_list_count = 0;
int Ship_select_list_top = 0;
// Both carried values are -1 when nothing is being dragged.
int Ship_select_carried_class = -1;
int Ship_select_carried_from = -1;
// While this is nonzero, ss_clear_team_pointers leaves the team pointers in place.
int Ship_select_open = 0;

namespace {

// The ship list: a circular doubly linked list with a sentinel over a pool
// of one node per ship class.
struct ss_list_node {
    int prev, next;  // node indices; SENTINEL for the sentinel
    int ship_class;
    int in_use;
};
// The sentinel sits one past the last class index, which is why the array has one extra node.
// Linking through it means that appending to an empty list needs no special case.
const int SENTINEL = LOADOUT_SHIP_POOL_SIZE;
ss_list_node List_nodes[LOADOUT_SHIP_POOL_SIZE + 1];

bool ship_class_ok(int sc)
{
    return sc >= 0 && sc < LOADOUT_SHIP_POOL_SIZE;
}

ss_slot_record *slot_record(int slot)
{
    // Ss_wings is null until a team has been set, so callers must be ready for a null result.
    if (!Ss_wings || !loadout_slot_ok(slot)) {
        return nullptr;
    }
    // Slots are numbered straight through the wing blocks. With four slots to a wing, slot 6 would
    // be block 1, position 2.
    return &Ss_wings[slot / MAX_WING_SLOTS].slots[slot % MAX_WING_SLOTS];
}

bool pools_ready()
{
    return Cur_ship_pool && Cur_weapon_pool && Cur_wing_slots;
}

// Gives the slot's bank contents back to the weapon pool (banks with a
// count of 0 keep their class).
void return_slot_weapons(loadout_slot *slot)
{
    // Banks with ammunition are emptied to class -1 and count 0, so a second call cannot credit
    // the same weapons twice. A class beyond the pool's range is cleared from the bank without
    // being credited.
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        const int w = slot->weapon_class[b];
        if (w >= 0 && slot->weapon_count[b] > 0) {
            if (w < LOADOUT_WEAPON_POOL_SIZE) {
                Cur_weapon_pool[w] += slot->weapon_count[b];
            }
            slot->weapon_class[b] = -1;
            slot->weapon_count[b] = 0;
        }
    }
}

// The starting weapons of class sc in slot, taken out of the pool.
void give_starting_weapons(int sc, int slot)
{
    int weapons[MAX_SHIP_WEAPONS];
    int counts[MAX_SHIP_WEAPONS];
    // The slot is filled only after wl_take_from_pool has worked on the same two arrays, so the
    // slot carries whatever they hold at that point. All banks are overwritten, including those
    // return_slot_weapons left with a class and no count.
    wl_get_default_loadout(sc, slot, weapons, counts);
    wl_take_from_pool(weapons, counts, sc);
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        Cur_wing_slots[slot].weapon_class[b] = weapons[b];
        Cur_wing_slots[slot].weapon_count[b] = counts[b];
    }
}

// Filled/empty bits of all 12 slots after the slots' classes changed.
void refresh_slot_bits()
{
    if (!Ss_wings || !Cur_wing_slots) {
        return;
    }
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        ss_slot_record *rec = slot_record(i);
        // Only a slot that already has one of the two bits is flipped. A locked slot has neither
        // and stays as it is, and the player and disabled bits survive the change.
        if (Cur_wing_slots[i].ship_class == -1 && (rec->status & SS_SLOT_FILLED)) {
            rec->status = (rec->status & ~SS_SLOT_FILLED) | SS_SLOT_EMPTY;
        } else if (Cur_wing_slots[i].ship_class != -1 && (rec->status & SS_SLOT_EMPTY)) {
            rec->status = (rec->status & ~SS_SLOT_EMPTY) | SS_SLOT_FILLED;
        }
    }
}

bool tvt_game()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
}

// The class shown in the information box after a build or a reset.
void choose_displayed_class()
{
    Ship_select_class = -1;
    // Without wings the team's default ship is shown. Otherwise the first occupied slot wins, and
    // the pool is consulted only when all the slots are empty.
    if (Ship_select_num_wings < 1) {
        if (Common_team >= 0 && Common_team < MAX_TEAM_POOLS) {
            Ship_select_class = Team_pools[Common_team].default_ship;
        }
        return;
    }
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        if (Cur_wing_slots[i].ship_class >= 0) {
            Ship_select_class = Cur_wing_slots[i].ship_class;
            return;
        }
    }
    // The pool is searched from the highest class down, so with spare ships of classes 2 and 9 the
    // box shows 9. If nothing is available the class stays -1.
    for (int c = LOADOUT_SHIP_POOL_SIZE - 1; c >= 0; c--) {
        if (Cur_ship_pool[c] >= 1) {
            Ship_select_class = c;
            return;
        }
    }
}

// The mission team's ship pool: -1 for every class, then the listed counts.
void fill_pool_from_mission(int team)
{
    // The two low values differ: -1 means the class is not offered, 0 that it is offered with no
    // spare ship. If the mission lists class 3 with 2 ships and class 7 with 0, entry 3 becomes 2,
    // entry 7 becomes 0 and the rest stay -1.
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        Cur_ship_pool[c] = -1;
    }
    const team_pool &tp = Team_pools[team];
    for (int i = 0; i < tp.ship_choice_count && i < MAX_POOL_SHIP_CHOICES; i++) {
        const int sc = tp.ship_choice_class[i];
        if (ship_class_ok(sc)) {
            Cur_ship_pool[sc] = tp.ship_choice_amount[i];
        }
    }
}

// Appends sc to the team's list with count 0 when it is not listed.
void add_mission_choice(team_pool &tp, int sc)
{
    if (!ship_class_ok(sc)) {
        return;
    }
    for (int i = 0; i < tp.ship_choice_count; i++) {
        if (tp.ship_choice_class[i] == sc) {
            return;
        }
    }
    if (tp.ship_choice_count >= MAX_POOL_SHIP_CHOICES) {
        return;
    }
    // The entry goes into the mission's own team record and so outlasts this build: a later
    // ss_reset_to_mission refills the pool from it and still offers the class. The duplicate check
    // above keeps repeated builds from adding it again.
    tp.ship_choice_class[tp.ship_choice_count] = sc;
    tp.ship_choice_amount[tp.ship_choice_count] = 0;
    tp.ship_choice_count++;
}

// Rejects -1 and other out-of-range wing numbers, so callers can pass entries of Starting_wings or
// a record's wing_num unchecked.
bool wing_ok(int wingnum)
{
    return wingnum >= 0 && wingnum < Num_wings && wingnum < MAX_WINGS;
}

// A negative objnum marks a ship record with no object behind it, which must not be used to index
// obj_array.
bool ship_ok(int shipnum)
{
    return shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0;
}

// Resets every class's icon record first, so a class that is skipped or fails to load reads as -1
// frames rather than old bitmap numbers. Needs both Ss_icons and Cur_ship_pool to be set.
void load_icons()
{
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        ss_icon_record &icon = Ss_icons[c];
        for (int &f : icon.frames) {
            f = -1;
        }
        icon.current_frame = -1;
        icon.model_num = -1;
        icon.selection_anim = nullptr;
        icon.selection_anim_instance = nullptr;
        // A class with a pool count of 0 still gets its icon, since its ships may all be sitting
        // in wing slots. Only classes that are not offered are passed over.
        if (Cur_ship_pool[c] < 0 || c >= Num_ship_classes || !Ship_classes[c].ship_icon[0]) {
            continue;
        }
        int nframes = 0;
        int fps = 0;
        const int first = bm_load_animation(Ship_classes[c].ship_icon, &nframes, &fps, 0, CF_TYPE_ANY);
        if (first < 0) {
            continue;
        }
        for (int f = 0; f < nframes && f < SS_ICON_FRAMES; f++) {
            // An animation's frames have consecutive bitmap numbers: if the first is 40, the next
            // two are 41 and 42. Frames past SS_ICON_FRAMES are not recorded, and missing ones
            // stay -1.
            icon.frames[f] = first + f;
        }
        icon.current_frame = icon.frames[0];
    }
}

}  // namespace

void ss_clear_drag()
{
    Ship_select_carried_class = -1;
    Ship_select_carried_from = -1;
}

// An invalid team leaves the previous pointers in force instead of clearing them.
void ss_set_team_pointers(int team)
{
    if (team < 0 || team >= MAX_LOADOUT_TEAMS) {
        return;
    }
    Ss_wings = Ship_select_wings[team];
    Ss_icons = Ship_select_icons[team];
}

// Does nothing while the ship selection is open, because its records are still reached through
// these pointers.
void ss_clear_team_pointers()
{
    if (Ship_select_open) {
        return;
    }
    Ss_wings = nullptr;
    Ss_icons = nullptr;
}

// ---------------------------------------------------------------------------
// The ship list

void ss_rebuild_list(int keep_top)
{
    const int old_top = Ship_select_list_top;
    for (int i = 0; i < LOADOUT_SHIP_POOL_SIZE; i++) {
        List_nodes[i] = {-1, -1, -1, 0};
    }
    List_nodes[SENTINEL] = {SENTINEL, SENTINEL, -1, 1};
    Ship_select_list_count = 0;
    Ship_select_list_top = 0;
    if (!Cur_ship_pool) {
        return;
    }
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        if (Cur_ship_pool[c] < 1) {
            continue;
        }
        int node = 0;
        while (node < LOADOUT_SHIP_POOL_SIZE && List_nodes[node].in_use) {
            node++;
        }
        if (node >= LOADOUT_SHIP_POOL_SIZE) {
            break;
        }
        const int tail = List_nodes[SENTINEL].prev;
        List_nodes[node] = {tail, SENTINEL, c, 1};
        List_nodes[tail].next = node;
        List_nodes[SENTINEL].prev = node;
        Ship_select_list_count++;
    }
    // The old scroll position is kept only if it still points at an entry. With a top of 3 and
    // four entries left it stays 3; with three left the list jumps back to 0.
    if (keep_top && old_top < Ship_select_list_count) {
        Ship_select_list_top = old_top;
    }
}

// Walks from the sentinel and returns -1 past the end. It relies on ss_rebuild_list having linked
// the nodes at least once, since the sentinel ends the walk.
int ss_list_class_at(int index)
{
    if (index < 0) {
        return -1;
    }
    int node = List_nodes[SENTINEL].next;
    for (int i = 0; node != SENTINEL && node >= 0; i++) {
        if (i == index) {
            return List_nodes[node].ship_class;
        }
        node = List_nodes[node].next;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Building from the mission

void ss_init_team(int team)
{
    if (team < 0 || team >= MAX_LOADOUT_TEAMS || team >= MAX_TEAM_POOLS) {
        return;
    }
    // Comes first because everything below writes through the current team's pointers.
    common_set_team_pointers(team);
    team_pool &tp = Team_pools[team];

    // Classes that fly in the starting wings are offered even when the
    // mission does not list them (with no spare ships).
    for (int w = 0; w < MAX_STARTING_WINGS; w++) {
        const int wingnum = Starting_wings[w];
        if (!wing_ok(wingnum)) {
            continue;
        }
        const wing_record &wing = Wings[wingnum];
        // A wing with ships present is read from Ships. One that has not arrived yet has its ships
        // only as parse objects in the circular Arrival_list, whose head is not itself an entry.
        if (wing.present_count > 0) {
            for (int k = 0; k < wing.present_count && k < MAX_SHIPS_PER_WING; k++) {
                if (ship_ok(wing.ships[k])) {
                    add_mission_choice(tp, Ships[wing.ships[k]].ship_class);
                }
            }
        } else {
            for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
                if (p->wing == wingnum) {
                    add_mission_choice(tp, p->ship_class);
                }
            }
        }
    }
    if (tp.ship_choice_count == 0) {
        add_mission_choice(tp, tp.default_ship);
    }

    // Runs after the additions above, so the classes just added get a count of 0 instead of -1.
    fill_pool_from_mission(team);

    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        Cur_wing_slots[i].ship_class = -1;
    }
    for (int w = 0; w < MAX_WING_BLOCKS; w++) {
        ss_wing_record &rec = Ss_wings[w];
        rec.wing_num = -1;
        rec.num_slots = 0;
        rec.from_parse_objects = 0;
        for (ss_slot_record &s : rec.slots) {
            // Slots the wings below do not claim keep this status. It lacks both the filled and
            // the empty bit, so the commit neither writes nor deletes anything for them.
            s.status = SS_SLOT_LOCKED;
            s.parse_object = -1;
            s.mission_class = -1;
        }
    }
    Ship_select_num_wings = 0;

    for (int w = 0; w < MAX_STARTING_WINGS; w++) {
        // In a team game each team flies just the starting wing with its own number. Team 1 takes
        // Starting_wings[1], yet the wing lands in block 0 of that team's records because the
        // count was reset above.
        if (tvt_game() && w != team) {
            continue;
        }
        const int wingnum = Starting_wings[w];
        if (!wing_ok(wingnum)) {
            continue;
        }
        const wing_record &wing = Wings[wingnum];
        // The count advances only for valid wings, so blocks are packed: if the first starting
        // wing is invalid, the second one fills block 0 and its slots start at 0.
        ss_wing_record &rec = Ss_wings[Ship_select_num_wings++];
        rec.wing_num = wingnum;
        rec.num_slots = wing.present_count < MAX_WING_SLOTS ? wing.present_count : MAX_WING_SLOTS;
        if (rec.num_slots < 0) {
            rec.num_slots = 0;
        }
        if (wing.present_count == 0 || wing.ships[0] == -1) {
            rec.num_slots = 0;
            for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
                if (p->wing != wingnum || rec.num_slots >= MAX_WING_SLOTS) {
                    continue;
                }
                ss_slot_record &s = rec.slots[rec.num_slots++];
                // The index into Parse_objects identifies the waiting ship from here on. The
                // commit looks it up again in Arrival_list by this number.
                s.parse_object = (int)(p - Parse_objects);
                s.mission_class = p->ship_class;
            }
            if (Arrival_list.next && Arrival_list.next != &Arrival_list) {
                rec.from_parse_objects = 1;
            }
        }
    }

    if (Ship_select_num_wings > 0) {
        ss_init_slot_states();
    } else {
        // With no wings, slot 0 stands for the player's own ship.
        Cur_wing_slots[0].ship_class = tp.default_ship;
    }
}

// Sets each used slot's status and class from the ship or parse object behind it. It depends on
// the wing numbers, slot counts and parse object indices left by ss_init_team, and
// ss_reset_to_mission uses it again on the same records.
void ss_init_slot_states()
{
    if (!Ss_wings || !Cur_wing_slots) {
        return;
    }
    for (int w = 0; w < MAX_WING_BLOCKS; w++) {
        ss_wing_record &rec = Ss_wings[w];
        if (rec.wing_num < 0) {
            continue;
        }
        for (int pos = 0; pos < rec.num_slots && pos < MAX_WING_SLOTS; pos++) {
            ss_slot_record &s = rec.slots[pos];
            const int slot = w * MAX_WING_SLOTS + pos;
            if (s.parse_object >= 0 && s.parse_object < MAX_PARSE_OBJECTS) {
                const parse_object &p = Parse_objects[s.parse_object];
                s.status = (p.flags & SS_PARSE_FLAG_LOCKED) ? (SS_SLOT_LOCKED | SS_SLOT_DISABLED) : SS_SLOT_FILLED;
                // Tested after the locked flag and overrides it, so a player's start position is
                // open to change even when the mission marks it locked.
                if (p.flags & SS_PARSE_FLAG_PLAYER_START) {
                    s.status = SS_SLOT_FILLED | SS_SLOT_PLAYER;
                }
            } else {
                const int shipnum = Wings[rec.wing_num].ships[pos];
                if (!ship_ok(shipnum)) {
                    continue;
                }
                const ship &sh = Ships[shipnum];
                s.mission_class = sh.ship_class;
                s.status = (sh.flags & SHIP_LOCKED) ? (SS_SLOT_LOCKED | SS_SLOT_DISABLED) : SS_SLOT_FILLED;
                const object *objp = &obj_array[sh.objnum];
                // Ships flown by players are unlocked whatever their ship flags say, but only the
                // local player's own ship gets the player bit, which sends it through
                // apply_player_slot in the commit.
                if (objp->flags & OBJ_FLAG_PLAYER_SHIP) {
                    s.status = SS_SLOT_FILLED;
                    if (objp == player_obj) {
                        s.status |= SS_SLOT_PLAYER;
                    }
                }
            }
            // Locked slots get their class too, so they show the ship the mission put there.
            Cur_wing_slots[slot].ship_class = s.mission_class;
        }
    }
    // In multiplayer the disabled bit of slots with a real ship comes from the team selection
    // rules, so it is recomputed once the statuses above are set.
    if (game_is_multiplayer()) {
        ss_refresh_empty_slot_flags();
    }
}

void ss_init_all()
{
    if (tvt_game()) {
        ss_init_team(0);
        ss_init_team(1);
    }
    // The current team is built last, even though a team game may just have built it, so that the
    // team pointers and the shared wing count end up describing it.
    ss_init_team(Common_team);
    if (!pools_ready() || !Ss_icons) {
        return;
    }
    ss_rebuild_list(0);
    load_icons();
    choose_displayed_class();
    ss_clear_drag();
}

// Single player only. The pool is refilled before the list is rebuilt from it, and the slots get
// their mission classes before a displayed class is chosen and the weapons are reset.
void ss_reset_to_mission()
{
    if (game_is_multiplayer() || !pools_ready() || Common_team < 0 || Common_team >= MAX_TEAM_POOLS) {
        return;
    }
    fill_pool_from_mission(Common_team);
    ss_init_slot_states();
    ss_rebuild_list(0);
    choose_displayed_class();
    ss_clear_drag();
    wl_reset_loadout();
    gamesnd_play_interface_sound(11);
}

// For use after the pool or the slots were changed elsewhere: brings the list and the filled and
// empty bits back in line and keeps the scroll position where possible.
void ss_sync_from_loadout()
{
    ss_rebuild_list(1);
    refresh_slot_bits();
}

// ---------------------------------------------------------------------------
// Moves

int ss_swap_slots(int from_slot, int to_slot, int *sound)
{
    *sound = SS_SOUND_RETURNED;
    if (!pools_ready() || !loadout_slot_ok(from_slot) || !loadout_slot_ok(to_slot)) {
        return 0;
    }
    // Dropping a ship back on its own slot sounds like a placement but reports no change, so
    // nothing is rebuilt.
    if (from_slot == to_slot) {
        *sound = SS_SOUND_PLACED;
        return 0;
    }
    if (Cur_wing_slots[from_slot].ship_class < 0) {
        return 0;
    }
    // The whole record is exchanged, so weapons travel with their ship and neither pool changes.
    // If slot 2 holds class 5 and slot 4 is empty, slot 4 ends with class 5 and slot 2 with -1.
    const loadout_slot held = Cur_wing_slots[to_slot];
    Cur_wing_slots[to_slot] = Cur_wing_slots[from_slot];
    Cur_wing_slots[from_slot] = held;
    *sound = SS_SOUND_PLACED;
    return 1;
}

int ss_slot_to_pool(int slot, int ship_class, int *sound)
{
    *sound = SS_SOUND_RETURNED;
    if (!pools_ready() || !loadout_slot_ok(slot) || Cur_wing_slots[slot].ship_class < 0) {
        return 0;
    }
    // The ship goes back under its own class, whatever the caller carried.
    const int sc = Cur_wing_slots[slot].ship_class;
    (void)ship_class;
    if (ship_class_ok(sc)) {
        // A class that was not offered starts at 1, because adding one to -1 would give 0 and the
        // returned ship would not appear in the list.
        Cur_ship_pool[sc] = Cur_ship_pool[sc] < 0 ? 1 : Cur_ship_pool[sc] + 1;
    }
    Cur_wing_slots[slot].ship_class = -1;
    return_slot_weapons(&Cur_wing_slots[slot]);
    return 1;
}

int ss_pool_to_slot(int ship_class, int slot, int *sound)
{
    *sound = SS_SOUND_RETURNED;
    // Everything is checked before anything is moved, so a refused placement leaves the slot's old
    // ship and weapons untouched.
    if (!pools_ready() || !loadout_slot_ok(slot) || !ship_class_ok(ship_class) || Cur_ship_pool[ship_class] < 1) {
        return 0;
    }
    // A slot that still held a ship would lose it: give it back first.
    if (Cur_wing_slots[slot].ship_class >= 0) {
        int ignored;
        ss_slot_to_pool(slot, Cur_wing_slots[slot].ship_class, &ignored);
    }
    // The old ship and its weapons are already back in the pools here, so the new ship can draw on
    // those weapons. Replacing a ship by one of the same class with 1 spare takes the count from 1
    // to 2 and back to 1.
    Cur_ship_pool[ship_class]--;
    Cur_wing_slots[slot].ship_class = ship_class;
    give_starting_weapons(ship_class, slot);
    *sound = SS_SOUND_PLACED;
    return 1;
}

int ss_swap_pool_and_slot(int ship_class, int slot, int *sound)
{
    // Placing a ship already sends the slot's old one back to the pool.
    return ss_pool_to_slot(ship_class, slot, sound);
}

// Carries out one move, chosen by kind: slot to pool, pool to slot, slot to slot, or pool onto an
// occupied slot. Arguments the chosen move does not need are ignored, and an unknown kind changes
// nothing.
int ss_apply_drop(int kind, int from_slot, int from_list, int to_slot, int to_list, int player)
{
    int sound = -1;
    int changed = 0;
    switch (kind) {
    case 0:
        changed = ss_slot_to_pool(from_slot, to_list, &sound);
        break;
    case 1:
        changed = ss_pool_to_slot(from_list, to_slot, &sound);
        break;
    case 2:
        changed = ss_swap_slots(from_slot, to_slot, &sound);
        break;
    case 3:
        changed = ss_swap_pool_and_slot(from_list, to_slot, &sound);
        break;
    default:
        return 0;
    }
    // The sound plays only when player is -1. It plays for refused moves too, since each move sets
    // a sound before its checks.
    if (player == -1 && sound >= 0) {
        gamesnd_play_interface_sound(sound);
    }
    if (changed) {
        ss_rebuild_list(1);
        refresh_slot_bits();
    }
    return changed;
}

// Changes the status only: the class in Cur_wing_slots is left to the caller, and the player and
// disabled bits are kept.
void ss_make_slot_empty(int slot)
{
    ss_slot_record *rec = slot_record(slot);
    if (rec) {
        rec->status = (rec->status & ~(SS_SLOT_FILLED | SS_SLOT_LOCKED)) | SS_SLOT_EMPTY;
    }
}

void ss_make_slot_full(int slot)
{
    ss_slot_record *rec = slot_record(slot);
    if (rec) {
        rec->status = (rec->status & ~(SS_SLOT_EMPTY | SS_SLOT_LOCKED)) | SS_SLOT_FILLED;
    }
}

// Recomputes the disabled bit from the team selection rules. Slots backed by a parse object are
// passed over and keep the status ss_init_slot_states gave them.
void ss_refresh_empty_slot_flags()
{
    if (!Ss_wings || !Cur_wing_slots) {
        return;
    }
    if (Ship_select_num_wings < 1) {
        if (Common_team >= 0 && Common_team < MAX_TEAM_POOLS) {
            Cur_wing_slots[0].ship_class = Team_pools[Common_team].default_ship;
        }
        return;
    }
    for (int w = 0; w < MAX_WING_BLOCKS; w++) {
        ss_wing_record &rec = Ss_wings[w];
        if (rec.wing_num < 0) {
            continue;
        }
        for (int pos = 0; pos < rec.num_slots && pos < MAX_WING_SLOTS; pos++) {
            ss_slot_record &s = rec.slots[pos];
            if (s.parse_object != -1) {
                continue;
            }
            s.status |= SS_SLOT_DISABLED;
            if (!teamselect_slot_disabled(w * MAX_WING_SLOTS + pos, -1)) {
                s.status &= ~SS_SLOT_DISABLED;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Queries

int ss_slot_status(int slot)
{
    const ss_slot_record *rec = slot_record(slot);
    return rec ? rec->status : 0;
}

int ss_slot_mission_class(int slot)
{
    const ss_slot_record *rec = slot_record(slot);
    return rec ? rec->mission_class : -1;
}

int ss_slot_parse_object(int slot)
{
    const ss_slot_record *rec = slot_record(slot);
    return rec ? rec->parse_object : -1;
}

// Returns the class the mission gave the slot, not the one chosen since. At most one of the two
// outputs is set: the parse object index for a waiting ship, otherwise the ship index; the other
// stays -1.
int ss_slot_mission_ship(int wing, int pos, int *ship_index, int *pobj)
{
    *ship_index = -1;
    *pobj = -1;
    if (Ship_select_num_wings < 1) {
        if (Player_ship && player_obj) {
            *ship_index = player_obj->instance;
            return Player_ship->ship_class;
        }
        return -1;
    }
    if (!Ss_wings || wing < 0 || wing >= MAX_WING_BLOCKS || pos < 0 || pos >= MAX_WING_SLOTS) {
        return -1;
    }
    const ss_wing_record &rec = Ss_wings[wing];
    if (rec.wing_num < 0) {
        return -1;
    }
    const ss_slot_record &s = rec.slots[pos];
    if (s.parse_object >= 0) {
        *pobj = s.parse_object;
    } else if (wing_ok(rec.wing_num)) {
        *ship_index = Wings[rec.wing_num].ships[pos];
    }
    return s.mission_class;
}

// Picks the first name that applies: the player's callsign without wings, the parse object's name,
// in multiplayer the callsign of the pilot flying the ship, then the ship's name. The buffer is an
// empty string if none does.
void ss_slot_display_name(int wing, int pos, char *buffer, int size)
{
    if (!buffer || size <= 0) {
        return;
    }
    buffer[0] = '\0';
    if (Ship_select_num_wings < 1) {
        if (Player) {
            engine_strlcpy(buffer, Player->callsign, (size_t)size);
        }
        return;
    }
    int shipnum;
    int pobj;
    ss_slot_mission_ship(wing, pos, &shipnum, &pobj);
    if (pobj >= 0 && pobj < MAX_PARSE_OBJECTS) {
        engine_strlcpy(buffer, Parse_objects[pobj].name, (size_t)size);
        return;
    }
    if (!ship_ok(shipnum)) {
        return;
    }
    if (game_is_multiplayer()) {
        const int np = multi_player_index_by_object(&obj_array[Ships[shipnum].objnum]);
        if (np >= 0 && np < MAX_NET_PLAYERS && net_players[np].pilot) {
            engine_strlcpy(buffer, net_players[np].pilot->callsign, (size_t)size);
            return;
        }
    }
    engine_strlcpy(buffer, Ships[shipnum].ship_name, (size_t)size);
}

// In multiplayer the team selection rules decide and the stored bits are not read; in single
// player either the locked or the disabled bit is enough.
int ss_slot_locked(int slot)
{
    if (Ship_select_num_wings < 1) {
        return 0;
    }
    if (game_is_multiplayer()) {
        return teamselect_slot_disabled(slot, -1) ? 1 : 0;
    }
    return (ss_slot_status(slot) & (SS_SLOT_LOCKED | SS_SLOT_DISABLED)) ? 1 : 0;
}

int ss_slot_is_player(int slot)
{
    if (!loadout_slot_ok(slot) || slot / MAX_WING_SLOTS >= Ship_select_num_wings) {
        return 0;
    }
    return (ss_slot_status(slot) & SS_SLOT_PLAYER) ? 1 : 0;
}

// Usable means that the slot may be changed and holds a ship. An empty slot therefore fails even
// when it is unlocked.
int ss_slot_usable(int slot)
{
    if (!loadout_slot_ok(slot) || ss_slot_locked(slot)) {
        return 0;
    }
    const int status = ss_slot_status(slot);
    return ((status & SS_SLOT_FILLED) && !(status & SS_SLOT_EMPTY)) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Writing the slots into the mission

namespace {

// The player's own slot: class change, remembered class and banks; -1 when
// the player's ship would carry no weapons.
int apply_player_slot(const loadout_slot *slot)
{
    // No player ship counts as success, so the commit goes on with the other slots.
    if (!Player_ship || !player_obj) {
        return 0;
    }
    const int sc = slot->ship_class;
    // The class is changed before the weapons are applied, since the banks in the slot belong to
    // the new class.
    if (sc >= 0 && sc < Num_ship_classes) {
        if (Player_ship->ship_class != sc) {
            ship_change_class(player_obj->instance, sc, 0);
        }
        if (Player) {
            Player->last_ship_class = sc;
        }
    }
    if (wl_apply_slot_to_object(OBJ_INDEX(player_obj), slot) < 0) {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", XSTR("Player ship has no weapons", 461));
        return -1;
    }
    return 0;
}

// Finds the object only while it is still waiting in Arrival_list, so a non-null result has valid
// links and can be unlinked.
parse_object *arrival_object(int wingnum, int pobj)
{
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->wing == wingnum && (int)(p - Parse_objects) == pobj) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

// Commits in two passes: filled slots are written first, then ships of empty slots are removed. A
// return of -1 means that the player must fix something; it comes before any removal, though slots
// ahead of the failing one have already been written. Locked slots lack the filled bit and keep
// the mission's ship.
int ss_apply_wings_to_mission()
{
    if (!Ss_wings || !Cur_wing_slots) {
        return 0;
    }
    for (int w = 0; w < MAX_WING_BLOCKS; w++) {
        const ss_wing_record &rec = Ss_wings[w];
        if (!wing_ok(rec.wing_num)) {
            continue;
        }
        for (int pos = 0; pos < MAX_WING_SLOTS; pos++) {
            const int slot = w * MAX_WING_SLOTS + pos;
            const ss_slot_record &s = rec.slots[pos];
            const loadout_slot *ls = &Cur_wing_slots[slot];
            if (s.status & SS_SLOT_FILLED) {
                if (s.status & SS_SLOT_PLAYER) {
                    if (apply_player_slot(ls) != 0) {
                        return -1;
                    }
                } else if (!rec.from_parse_objects) {
                    const int shipnum = Wings[rec.wing_num].ships[pos];
                    if (!ship_ok(shipnum)) {
                        continue;
                    }
                    if (ls->ship_class >= 0 && Ships[shipnum].ship_class != ls->ship_class) {
                        ship_change_class(shipnum, ls->ship_class, 0);
                    }
                    wl_apply_slot_to_object(Ships[shipnum].objnum, ls);
                } else {
                    parse_object *p = arrival_object(rec.wing_num, s.parse_object);
                    if (p) {
                        p->ship_class = ls->ship_class;
                        wl_set_parse_object_weapons(p, ls);
                    }
                }
            } else if (ss_slot_kind(s.status) == (SS_SLOT_EMPTY | SS_SLOT_PLAYER)) {
                // The player's own place was left empty, so the commit stops with a message
                // instead of deleting the player's ship in the second pass.
                char text[256];
                snprintf(text, sizeof(text), XSTR("Player %s must select a place in player wing", 462),
                         Player ? Player->callsign : "");
                popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", text);
                return -1;
            }
        }
    }

    for (int w = 0; w < MAX_WING_BLOCKS; w++) {
        const ss_wing_record &rec = Ss_wings[w];
        if (!wing_ok(rec.wing_num)) {
            continue;
        }
        wing_record *wingp = &Wings[rec.wing_num];
        int removed[MAX_WING_SLOTS];
        int removed_count = 0;
        for (int pos = 0; pos < MAX_WING_SLOTS; pos++) {
            const ss_slot_record &s = rec.slots[pos];
            // An exact comparison: an empty slot that also carries the disabled or player bit is
            // not removed.
            if (s.status != SS_SLOT_EMPTY) {
                continue;
            }
            if (!rec.from_parse_objects) {
                const int shipnum = wingp->ships[pos];
                if (!ship_ok(shipnum)) {
                    continue;
                }
                ship *shipp = &Ships[shipnum];
                // The ship record may be cleared with its object: its gauge slot
                // is read first.
                const int gauge_wing = shipp->wing_status_wing;
                const int gauge_pos = shipp->wing_status_pos;
                // The exit is recorded while the ship record is still intact, before its object is
                // deleted.
                ship_add_exited_ship(shipp, SEF_PLAYER_DELETED);
                obj_delete(shipp->objnum);
                hud_wingman_status_clear_slot(gauge_wing, gauge_pos);
                removed[removed_count++] = shipnum;
            } else {
                parse_object *p = arrival_object(rec.wing_num, s.parse_object);
                if (p) {
                    // The list is circular with a head node, so both neighbours exist even for the
                    // first or last entry. Once unlinked the ship will not arrive, and the wave
                    // size drops with it but not below 0.
                    p->prev->next = p->next;
                    p->next->prev = p->prev;
                    p->next = p->prev = nullptr;
                    if (wingp->ships_per_wave > 0) {
                        wingp->ships_per_wave--;
                    }
                }
            }
        }
        // Ships leave the wing only after the loop over positions, which reads wingp->ships by
        // position and needs those entries unmoved.
        for (int i = 0; i < removed_count; i++) {
            ship_remove_from_wing(removed[i], wingp);
        }
    }
    return 0;
}

void ss_quick_start_ship(int flag)
{
    (void)flag;
    // The class the commit would give a player who flies alone.
    int sc = Ship_select_class;
    // A class already on display takes precedence over the team's default. Weapons are not touched
    // here, only the ship's class and the class remembered for the player.
    if (sc < 0 && Common_team >= 0 && Common_team < MAX_TEAM_POOLS) {
        sc = Team_pools[Common_team].default_ship;
    }
    if (!Player_ship || !player_obj || sc < 0 || sc >= Num_ship_classes) {
        return;
    }
    if (Player_ship->ship_class != sc) {
        ship_change_class(player_obj->instance, sc, 0);
    }
    if (Player) {
        Player->last_ship_class = sc;
    }
}

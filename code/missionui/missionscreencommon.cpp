// What the mission screens share: the per-team loadout records, the stored
// loadout, the drop classification, the multiplayer loadout block and the
// commit; then the interface palette and the screen music.

#include "missionui/missionscreencommon.h"
#include "missionui/missionscreencommon_internal.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "hud/hudtarget.h"
#include "hud/hudwingmanstatus.h"
#include "io/key.h"
#include "io/mouse.h"
#include "lighting/lighting.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "math/vecmat.h"
#include "missionui/missionbrief.h"
#include "missionui/missionshipchoice.h"
#include "model/model.h"
#include "missionui/missionweaponchoice.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multimsgs.h"
#include "network/multiteamselect.h"
#include "network/multiui.h"
#include "object/object.h"
#include "palman/palman.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "ui/ui.h"
#include "weapon/weapon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

// Holds the ship and weapon loadout that the briefing, ship selection and weapon screens share,
// and carries it into the mission. Pools and wing slots exist per team; common_set_team_pointers
// aims the Cur_ pointers at one team, and storing, restoring, packing and unpacking go through
// them and do nothing while they are null. common_select_init opens the shared state,
// common_select_do turns a difference between Common_next_screen and Common_current_screen into a
// state event, and common_select_close takes it down. loadout_commit applies the choice and posts
// the event that starts the mission. The rest draws models, scrolls lists and runs the screen
// music.
stored_loadout Stored_loadout;

// Indexed by team and then by class; the value is how many of that class are left to hand out.
int Loadout_ship_pools[MAX_LOADOUT_TEAMS][LOADOUT_SHIP_POOL_SIZE];
int Loadout_weapon_pools[MAX_LOADOUT_TEAMS][LOADOUT_WEAPON_POOL_SIZE];
loadout_slot Loadout_wing_slots[MAX_LOADOUT_TEAMS][MAX_WSS_SLOTS];
// These three point into the per-team arrays above and own nothing. They are null while no team is
// set.
int *Cur_ship_pool = nullptr;
int *Cur_weapon_pool = nullptr;
loadout_slot *Cur_wing_slots = nullptr;
int Common_team = 0;

// A team out of range leaves the earlier pointers in place. The three pointers are set before the
// ship and weapon screens are told, so those calls already find the new team's records.
void common_set_team_pointers(int team)
{
    if (team < 0 || team >= MAX_LOADOUT_TEAMS) {
        return;
    }
    Cur_wing_slots = Loadout_wing_slots[team];
    Cur_ship_pool = Loadout_ship_pools[team];
    Cur_weapon_pool = Loadout_weapon_pools[team];
    ss_set_team_pointers(team);
    wl_set_team_icons(team);
}

// Only the pointers are dropped; the team arrays keep their contents.
void common_clear_team_pointers()
{
    Cur_wing_slots = nullptr;
    Cur_ship_pool = nullptr;
    Cur_weapon_pool = nullptr;
}

// Reads a slot of a given team without moving the Cur_ pointers. Null for a team or slot out of
// range.
const loadout_slot *common_team_wing_slot(int team, int slot)
{
    if (team < 0 || team >= MAX_LOADOUT_TEAMS || slot < 0 || slot >= MAX_WSS_SLOTS) {
        return nullptr;
    }
    return &Loadout_wing_slots[team][slot];
}

// Copies the current team's records only. The mission name and date that a restore compares are
// not set here; loadout_commit fills them in first.
void common_store_loadout()
{
    if (!Cur_ship_pool || !Cur_weapon_pool || !Cur_wing_slots) {
        return;
    }
    // The sizes come from the stored arrays, because sizeof on Cur_ship_pool would give the size
    // of a pointer.
    memcpy(Stored_loadout.ship_pool, Cur_ship_pool, sizeof(Stored_loadout.ship_pool));
    memcpy(Stored_loadout.weapon_pool, Cur_weapon_pool, sizeof(Stored_loadout.weapon_pool));
    memcpy(Stored_loadout.slots, Cur_wing_slots, sizeof(Stored_loadout.slots));
}

int common_stored_loadout_valid(const stored_loadout *lo)
{
    if (!lo) {
        return 0;
    }
    // Each name needs a terminator inside its own array, or the record is refused.
    if (!memchr(lo->mission_filename, '\0', sizeof(lo->mission_filename))
        || !memchr(lo->mission_modified, '\0', sizeof(lo->mission_modified))) {
        return 0;
    }
    for (int count : lo->ship_pool) {
        // -1 is the lowest count accepted; -2 would refuse the whole record.
        if (count < -1) {
            return 0;
        }
    }
    for (int count : lo->weapon_pool) {
        if (count < -1) {
            return 0;
        }
    }
    for (const loadout_slot &slot : lo->slots) {
        // -1 stands for an empty slot. The upper bound is the number of classes loaded now, so a
        // record made with a longer ship table is refused once it names a class that no longer
        // exists.
        if (slot.ship_class < -1 || slot.ship_class >= Num_ship_classes) {
            return 0;
        }
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            if (slot.weapon_class[b] < -1 || slot.weapon_class[b] >= Num_weapon_types || slot.weapon_count[b] < -1) {
                return 0;
            }
        }
    }
    return 1;
}

// Validates and, on failure, wipes the record.
int common_stored_loadout_check(stored_loadout *lo)
{
    if (!lo) {
        return 0;
    }
    if (common_stored_loadout_valid(lo)) {
        return 1;
    }
    // Zeroing also empties the mission name, so a later common_restore_stored_loadout takes the
    // record for one that was never stored.
    memset(lo, 0, sizeof(*lo));
    return 0;
}

// Returns 1 only when the loadout was really copied. The name must match before anything is
// touched; the modification date and the contents then decide about the copy.
int common_restore_stored_loadout()
{
    if (game_is_multiplayer() || !Cur_ship_pool || !Cur_weapon_pool || !Cur_wing_slots) {
        return 0;
    }
    // An empty name is a loadout that was never stored.
    if (!Stored_loadout.mission_filename[0]
        || strcasecmp(Stored_loadout.mission_filename, Current_mission_filename) != 0) {
        return 0;
    }
    int copied = 0;
    // A loadout that would put unknown classes into the slots is dropped
    // rather than copied.
    if (!strcasecmp(Stored_loadout.mission_modified, Mission_info.modified)
        && common_stored_loadout_check(&Stored_loadout)) {
        memcpy(Cur_ship_pool, Stored_loadout.ship_pool, sizeof(Stored_loadout.ship_pool));
        memcpy(Cur_weapon_pool, Stored_loadout.weapon_pool, sizeof(Stored_loadout.weapon_pool));
        memcpy(Cur_wing_slots, Stored_loadout.slots, sizeof(Stored_loadout.slots));
        copied = 1;
    }
    // Both calls run for a mission of the same name even when nothing was copied, so the two
    // screens are rebuilt from whatever the pools and slots now hold.
    ss_sync_from_loadout();
    wl_rebuild_after_restore();
    return copied;
}

// Unlike the restore above, this writes the stored slots into the mission's own ships, those
// waiting to arrive and those already present, and leaves the pools alone.
void common_apply_stored_loadout()
{
    if (strcasecmp(Stored_loadout.mission_modified, Mission_info.modified) != 0) {
        return;
    }
    if (!common_stored_loadout_check(&Stored_loadout)) {
        return;
    }
    for (int w = 0; w < MAX_STARTING_WINGS; w++) {
        const int wingnum = Starting_wings[w];
        // A starting wing this mission does not have is skipped; its stored slots stay reserved,
        // so the wings after it keep their places.
        if (wingnum < 0 || wingnum >= Num_wings) {
            continue;
        }
        wing_record *wingp = &Wings[wingnum];
        // Slots lie wing after wing. With four slots to a wing, position 2 of wing 1 is slot 1 * 4
        // + 2 = 6.
        const loadout_slot *stored = &Stored_loadout.slots[w * MAX_WING_SLOTS];
        // A wing with no ship in its first place has not arrived, so its ships are still looked
        // for in Arrival_list.
        if (wingp->ships[0] == -1) {
            // Waiting ships take the stored slots in list order; a fifth and
            // later one keeps what the mission gave it.
            int next = 0;
            for (parse_object *p = Arrival_list.next; p && p != &Arrival_list && next < MAX_WING_SLOTS; p = p->next) {
                if (p->wing != wingnum) {
                    continue;
                }
                const loadout_slot *s = &stored[next++];
                p->ship_class = s->ship_class;
                wl_set_parse_object_weapons(p, s);
            }
            continue;
        }
        // Ships to drop are collected and taken out of the wing after the loop, so that position k
        // keeps matching stored slot k while the loop runs.
        int removed[MAX_WING_SLOTS];
        int removed_count = 0;
        for (int k = 0; k < MAX_WING_SLOTS; k++) {
            const int shipnum = wingp->ships[k];
            if (shipnum < 0 || shipnum >= MAX_SHIPS) {
                continue;
            }
            ship *shipp = &Ships[shipnum];
            const loadout_slot *s = &stored[k];
            // Three cases: the same class gets only its weapons, another class is changed and then
            // armed, and an empty stored slot deletes the ship.
            if (shipp->ship_class == s->ship_class) {
                wl_set_ship_weapons_from_slot(&shipp->weapons, s);
            } else if (s->ship_class >= 0) {
                ship_change_class(shipnum, s->ship_class, 0);
                // Weapons go on after the class change, so that the stored banks are set on the
                // new class.
                wl_set_ship_weapons_from_slot(&shipp->weapons, s);
            } else {
                // The ship record may be cleared with its object: its gauge slot
                // is read first.
                const int gauge_wing = shipp->wing_status_wing;
                const int gauge_pos = shipp->wing_status_pos;
                ship_add_exited_ship(shipp, SEF_PLAYER_DELETED);
                obj_delete(shipp->objnum);
                hud_wingman_status_clear_slot(gauge_wing, gauge_pos);
                removed[removed_count++] = shipnum;
            }
        }
        for (int i = 0; i < removed_count; i++) {
            ship_remove_from_wing(removed[i], wingp);
        }
    }
}

// Classifies a drag and drop. 2 is slot to slot, 0 is slot back to the list, 1 is list to an empty
// slot, 3 is list to an occupied slot and -1 is no valid drop. With slot_of_bank negative, to_slot
// is a wing slot; otherwise to_slot is a weapon bank of the ship in slot_of_bank. Dropping from
// the list on bank 2 of slot 5 gives 1 if that bank's count is 0, else 3.
int common_get_drop_type(int from_slot, int from_list, int to_slot, int to_list, int slot_of_bank)
{
    bool target_empty = false;
    // Without loadout records the target counts as occupied, so a drop from the list gives 3.
    if (Cur_wing_slots && to_slot >= 0) {
        if (slot_of_bank < 0) {
            target_empty = to_slot < MAX_WSS_SLOTS && Cur_wing_slots[to_slot].ship_class == -1;
        } else if (slot_of_bank < MAX_WSS_SLOTS && to_slot < MAX_SHIP_WEAPONS) {
            target_empty = Cur_wing_slots[slot_of_bank].weapon_count[to_slot] == 0;
        }
    }
    // Tested first, so a target slot wins when a target list row is given as well.
    if (from_slot >= 0 && to_slot >= 0) {
        return 2;
    }
    if (from_slot >= 0 && to_list >= 0) {
        return 0;
    }
    if (from_list >= 0 && to_slot >= 0) {
        return target_empty ? 1 : 3;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Multiplayer loadout block

namespace {

// Byte writer and reader that never pass the end of their buffer.
struct block_writer {
    ubyte *data;
    int size;
    int at;
    // Once set it stays set. common_pack_loadout can therefore write the whole block without
    // checks and look at this flag once at the end.
    bool overflow;
    void byte(int v)
    {
        if (at >= size) {
            overflow = true;
            return;
        }
        data[at++] = (ubyte)(v & 0xFF);
    }
    void le16(int v)
    {
        // Low byte first: 300, which is 0x012C, goes out as 0x2C and then 0x01.
        byte(v);
        byte(v >> 8);
    }
};

// A read past the end yields 0xFF and sets short_read, which then stays set. 0xFF is also the byte
// that ends a pool list, so the list loops test short_read before they test for the end.
struct block_reader {
    const ubyte *data;
    int size;
    int at;
    bool short_read;
    int byte()
    {
        if (at >= size) {
            short_read = true;
            return 0xFF;
        }
        return data[at++];
    }
    int peek()
    {
        if (at >= size) {
            short_read = true;
            return 0xFF;
        }
        return data[at];
    }
    int le16_signed()
    {
        const int lo = byte();
        const int hi = byte();
        // The narrowing brings the sign back: the bytes 0xFF 0xFF form 65535, which becomes -1.
        return (int)(int16_t)(uint16_t)(lo | (hi << 8));
    }
};

int clamp_int(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A class or count as a byte: -1 is 0xFF; other values keep their low 8 bits.
int class_byte(int v)
{
    return v < 0 ? 0xFF : (v & 0xFF);
}

// Limits a count to what two bytes can hold with a sign, so 40000 becomes 32767 and does not wrap
// to a negative number.
int16_t count16(int v)
{
    return (int16_t)clamp_int(v, -32768, 32767);
}

}  // namespace

// Layout of the block: ship class and one-byte count pairs, 0xFF, weapon class and two-byte count
// entries, 0xFF, then for each slot its ship class and its banks, and last a sound byte and a
// two-byte player id. Returns the length, 0 outside multiplayer, or -1 when there is nothing to
// pack or the buffer is too small. common_unpack_loadout must read in exactly this order.
int common_pack_loadout(ubyte *buffer, int size, int sound, int player)
{
    if (!game_is_multiplayer()) {
        return 0;
    }
    if (!buffer || size <= 0 || !Cur_ship_pool || !Cur_weapon_pool || !Cur_wing_slots) {
        return -1;
    }
    block_writer w = {buffer, size, 0, false};
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        // Classes with a count of 0 or less are left out to shorten the block; the reader starts
        // its copy at zero, so they arrive as 0.
        if (Cur_ship_pool[c] > 0) {
            w.byte(c);
            // 0xFF would read back as -1.
            w.byte(clamp_int(Cur_ship_pool[c], 0, 254));
        }
    }
    w.byte(0xFF);
    for (int c = 0; c < LOADOUT_WEAPON_POOL_SIZE; c++) {
        if (Cur_weapon_pool[c] > 0) {
            w.byte(c);
            // Capped at 32767, because the reader takes the two bytes as signed and a larger count
            // would come back negative.
            w.le16((uint16_t)clamp_int(Cur_weapon_pool[c], 0, 32767));
        }
    }
    w.byte(0xFF);
    // The slots need no end marker: their number and their banks are fixed, and empty ones are
    // sent too.
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        const loadout_slot &slot = Cur_wing_slots[i];
        w.byte(class_byte(slot.ship_class));
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            w.byte(class_byte(slot.weapon_class[b]));
            w.le16((uint16_t)count16(slot.weapon_count[b]));
        }
    }
    // 0xFF means no sound, so a real sound index is capped at 254 to keep that value free.
    w.byte(sound < 0 ? 0xFF : clamp_int(sound, 0, 254));
    // Names the player on whose machine the sound is to play; -1 when the index is out of range.
    int id = -1;
    if (player >= 0 && player < MAX_NET_PLAYERS) {
        id = net_players[player].player_id;
    }
    w.le16((uint16_t)(int16_t)id);
    // After an overflow the buffer holds only the start of a block, so the length is withheld.
    return w.overflow ? -1 : w.at;
}

// Returns the number of bytes read, 0 outside multiplayer, or -1 for a refused block. It checks
// who sent the block, reads everything into local copies and writes the pools and slots only when
// the whole block was sound.
int common_unpack_loadout(const ubyte *buffer, int size, int sender)
{
    if (!game_is_multiplayer()) {
        return 0;
    }
    // Only the server hands out loadouts, and a standalone server takes
    // them from its host; a block from anyone else (or with no pools to
    // write) is refused.
    if (sender < 0 || sender >= MAX_NET_PLAYERS) {
        return -1;
    }
    const uint from = net_players[sender].flags;
    const bool from_host_to_standalone = game_is_standalone() && multi_is_server() && (from & NPF_HOST);
    if (!(from & NPF_SERVER) && !from_host_to_standalone) {
        return -1;
    }
    if (!buffer || size <= 0 || !Cur_ship_pool || !Cur_weapon_pool || !Cur_wing_slots) {
        return -1;
    }

    // The whole block is read into copies first, so a refused block leaves
    // the pools and slots as they were.
    int ships[LOADOUT_SHIP_POOL_SIZE] = {};
    int weapons[LOADOUT_WEAPON_POOL_SIZE] = {};
    loadout_slot slots[MAX_WSS_SLOTS];
    block_reader r = {buffer, size, 0, false};

    int entries = 0;
    for (;;) {
        const int c = r.byte();
        if (r.short_read) {
            return -1;
        }
        if (c == 0xFF) {
            break;
        }
        // The entry count bounds the list as well as the class: a list that repeats classes ends
        // in a refusal once it has more entries than the pool. Within that bound a repeated class
        // keeps its last count.
        if (c >= LOADOUT_SHIP_POOL_SIZE || ++entries > LOADOUT_SHIP_POOL_SIZE) {
            return -1;
        }
        // No check is needed here if the data ends at this byte: the next class read runs short as
        // well and refuses the block.
        const int count = r.byte();
        ships[c] = count == 0xFF ? -1 : count;
    }
    entries = 0;
    for (;;) {
        const int c = r.byte();
        if (r.short_read) {
            return -1;
        }
        if (c == 0xFF) {
            break;
        }
        if (c >= LOADOUT_WEAPON_POOL_SIZE || ++entries > LOADOUT_WEAPON_POOL_SIZE) {
            return -1;
        }
        weapons[c] = r.le16_signed();
    }
    for (loadout_slot &slot : slots) {
        const int sc = r.byte();
        if (sc != 0xFF && sc >= LOADOUT_SHIP_POOL_SIZE) {
            return -1;
        }
        slot.ship_class = sc == 0xFF ? -1 : sc;
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            const int wc = r.byte();
            if (wc != 0xFF && wc >= LOADOUT_WEAPON_POOL_SIZE) {
                return -1;
            }
            slot.weapon_class[b] = wc == 0xFF ? -1 : wc;
            slot.weapon_count[b] = r.le16_signed();
        }
    }
    const int sound = r.byte();
    const int id = r.le16_signed();
    // One check covers the slots, the sound and the id, since reads past the end only gave 0xFF
    // and moved nothing outside the local copies.
    if (r.short_read) {
        return -1;
    }

    memcpy(Cur_ship_pool, ships, sizeof(ships));
    memcpy(Cur_weapon_pool, weapons, sizeof(weapons));
    memcpy(Cur_wing_slots, slots, sizeof(slots));
    // All receivers take the loadout, but just the machine whose player id matches plays the
    // sound.
    if (local_net_player && local_net_player->player_id == id && sound != 0xFF) {
        gamesnd_play_interface_sound(sound);
    }
    // The position after the block, so a caller can go on reading whatever follows it in the same
    // buffer.
    return r.at;
}

// ---------------------------------------------------------------------------
// Commit

void loadout_commit()
{
    // Three ways lead on from here: without wings the player's ship is set directly, with wings in
    // single player the slots are applied to the mission, and with wings in multiplayer nothing is
    // applied locally at this point.
    if (Ship_select_num_wings < 1) {
        // The player flies alone: the chosen class, with slot 0's banks.
        int sc = Ship_select_class;
        // No class was chosen, so the team's default ship is flown.
        if (sc < 0 && Common_team >= 0 && Common_team < MAX_TEAM_POOLS) {
            sc = Team_pools[Common_team].default_ship;
        }
        if (Player_ship && player_obj && sc >= 0 && sc < Num_ship_classes) {
            // A ship that already has the chosen class is left as it is, and only its weapons are
            // set below.
            if (Player_ship->ship_class != sc) {
                ship_change_class(player_obj->instance, sc, 0);
            }
            if (Player) {
                Player->last_ship_class = sc;
            }
        }
        // A negative result stops the commit before anything is stored or posted, so the player
        // stays on the screen and can arm the ship.
        if (player_obj && Cur_wing_slots && wl_apply_slot_to_object(OBJ_INDEX(player_obj), &Cur_wing_slots[0]) < 0) {
            popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", XSTR("Player ship has no weapons", 461));
            return;
        }
    } else if (!game_is_multiplayer()) {
        // A refusal leaves the player on the loadout screen, with nothing stored and no event
        // posted.
        if (ss_apply_wings_to_mission() != 0) {
            gamesnd_play_interface_sound(10);
            return;
        }
    }

    hotkey_sets_validate();
    if (!(Mission_info.flags & MISSION_FLAG_NO_BRIEFING)) {
        gamesnd_play_interface_sound(7);
    }
    if (!game_is_multiplayer()) {
        // The name and date are recorded together with the loadout, because
        // common_restore_stored_loadout compares both before it copies anything.
        SAFE_STRCPY(Stored_loadout.mission_filename, Current_mission_filename);
        SAFE_STRCPY(Stored_loadout.mission_modified, Mission_info.modified);
        common_store_loadout();
    }
    mouse_set_pos(gr_screen.max_w / 2, gr_screen.max_h / 2);

    if (!game_is_multiplayer()) {
        gameseq_post_event(GS_EVENT_ENTER_GAME);
        return;
    }
    // Set before the event is posted, so that the sync state finds the right mode when it is
    // entered.
    multi_sync_mode = MULTI_SYNC_POST_BRIEFING;
    gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
    // The host's commit takes everybody on: through the server when the
    // host is a client of a standalone one.
    if (local_net_player && (local_net_player->flags & NPF_HOST)) {
        multi_send_start_game_info(1, 0);
    }
}

// Two upper bounds, since an accepted class is used both in the table of loaded ship classes and
// in the pool array, and either may be the shorter.
int loadout_ship_class_ok(int ship_class)
{
    return ship_class >= 0 && ship_class < Num_ship_classes && ship_class < LOADOUT_SHIP_POOL_SIZE;
}

// The weapon counterpart: the class must fit the loaded weapon table and the pool array alike.
int loadout_weapon_class_ok(int weapon_class)
{
    return weapon_class >= 0 && weapon_class < Num_weapon_types && weapon_class < LOADOUT_WEAPON_POOL_SIZE;
}

int loadout_slot_ok(int slot)
{
    return slot >= 0 && slot < MAX_WSS_SLOTS;
}

// ---------------------------------------------------------------------------
// The common frame of the briefing, ship selection and weapon loadout screens

#define COMMON_NUM_RES 2

// The gadget stays null until common_buttons_init attaches one, which is why the functions that
// walk these records test button first.
brief_common_buttons::brief_common_buttons(const char *name, int init_x, int init_y, int init_text_x, int init_text_y,
                                           int init_hotspot)
    : filename(name), x(init_x), y(init_y), text_x(init_text_x), text_y(init_text_y), hotspot(init_hotspot), unused(0),
      button(nullptr)
{
}

namespace {

// The buttons each screen creates on its own window: [screen - 1][button].
UI_BUTTON Common_button_gadgets[NUM_COMMON_SCREENS][NUM_COMMON_BUTTONS];

// One screen's six records for resolution r, 0 for the small set and 1 for the 1024 set: bitmap,
// position, text position and hotspot. The order must follow the COMMON_ button indexes and
// Common_labels, since one index is used for all of them. The hotspot is a value of its own: the
// fourth record has 5, not 3.
#define COMMON_BUTTON_SET(r)                                                                          \
    {                                                                                                 \
        {r ? "2_CB_00" : "CB_00", r ? 12 : 7, r ? 5 : 3, r ? 59 : 37, r ? 12 : 7, 0},                 \
            {r ? "2_CB_01" : "CB_01", r ? 12 : 7, r ? 31 : 19, r ? 59 : 37, r ? 37 : 23, 1},          \
            {r ? "2_CB_02" : "CB_02", r ? 12 : 7, r ? 56 : 35, r ? 59 : 37, r ? 62 : 39, 2},          \
            {r ? "2_CB_05" : "CB_05", r ? 914 : 571, r ? 681 : 425, r ? 937 : 572, r ? 671 : 413, 5}, \
            {r ? "2_CB_06" : "CB_06", r ? 854 : 533, r ? 681 : 425, r ? 822 : 500, r ? 704 : 440, 6}, \
            {r ? "2_CB_07" : "CB_07", r ? 854 : 533, r ? 724 : 455, r ? 800 : 479, r ? 743 : 464, 7}, \
    }

struct common_label {
    const char *text;
    int text_id;
    int colour_set;
};
// In the same order as the records of COMMON_BUTTON_SET; common_buttons_init pairs the two by
// index.
const common_label Common_labels[NUM_COMMON_BUTTONS] = {
    {"Briefing", 1504, 0}, {"Ship Selection", 1067, 0}, {"Weapon Loadout", 1068, 0},
    {"Commit", 1062, 1},   {"Help", 928, 0},            {"Options", 1036, 0},
};

int common_res()
{
    return (gr_screen.res == GR_1024) ? 1 : 0;
}

// Screens count from 1, so the tables are indexed with screen - 1; this check keeps that index
// within them.
bool screen_ok(int screen)
{
    return screen >= COMMON_BRIEFING_SCREEN && screen <= COMMON_WEAPON_SCREEN;
}

// The showing screen's six records at the current resolution.
brief_common_buttons *showing_buttons()
{
    if (!screen_ok(Common_current_screen)) {
        return nullptr;
    }
    return Common_buttons[Common_current_screen - 1][common_res()];
}

void play_highlight()
{
    gamesnd_play_highlight_sound();
}

const char *const WING_ICON_ANIM = "iconwing01";

}  // namespace

// The three screens carry the same artwork and positions, yet each needs its own records, because
// a record also holds the pointer to the gadget made on that screen's window.
brief_common_buttons Common_buttons[NUM_COMMON_SCREENS][COMMON_NUM_RES][NUM_COMMON_BUTTONS] = {
    {COMMON_BUTTON_SET(0), COMMON_BUTTON_SET(1)},
    {COMMON_BUTTON_SET(0), COMMON_BUTTON_SET(1)},
    {COMMON_BUTTON_SET(0), COMMON_BUTTON_SET(1)},
};

int Common_select_inited = 0;
int Common_current_screen = COMMON_BRIEFING_SCREEN;
int Common_next_screen = COMMON_BRIEFING_SCREEN;
// Borrowed from the screen that is showing. common_select_do processes this window, and does
// without a key when it is null.
static UI_WINDOW *Common_active_window = nullptr;
int Common_commit_pressed = 0;
int Common_mouse_down = 0;
int Common_mouse_released_ss = 0;
// Left-button state of the frame: held, released (one copy for each of the
// two drag-and-drop screens) and pressed this frame.
static int Common_mouse_released_wl = 0;
int Common_mouse_pressed = 0;
// The idle flash: timestamps and the current state (0/1).
static int Common_flash_start = 0;
static int Common_flash_next = 0;
static int Common_flash_on = 0;
// -1 until common_select_init has loaded the icon animation.
int Common_wing_icons[2] = {-1, -1};
color Common_icon_colors[NUM_ICON_COLORS];

// Opens the state the three screens share. A second call returns at once, so moving from one
// screen to another keeps the loadout as it was edited.
void common_select_init()
{
    if (Common_select_inited) {
        return;
    }
    Common_next_screen = Common_current_screen = COMMON_BRIEFING_SCREEN;

    int nframes = 0;
    const int first = bm_load_animation(WING_ICON_ANIM, &nframes, nullptr, 0, CF_TYPE_ANY);
    if (first < 0) {
        Error("Could not load icons from %s\n", WING_ICON_ANIM);
    }
    // Takes the second frame's handle as the one after the first, as the animation's frames are
    // loaded with consecutive handles.
    Common_wing_icons[0] = first;
    Common_wing_icons[1] = first + 1;

    Common_commit_pressed = 0;
    Common_select_inited = 1;

    // Team 0 serves single player and games without teams. Only a team game with a valid team
    // number picks another set.
    Common_team = 0;
    if (game_is_multiplayer()) {
        if ((Mission_info.game_type & MISSION_TYPE_MULTI_TEAMS) && local_net_player && local_net_player->team >= 0
            && local_net_player->team < MAX_LOADOUT_TEAMS) {
            Common_team = local_net_player->team;
        }
    } else {
        chatbox_destroy();
    }

    // The pointers come before the two set-up calls and before the restore below, which gives up
    // while they are null.
    common_set_team_pointers(Common_team);
    ss_init_all();
    wl_common_init();

    common_flash_button_init();

    if (game_is_multiplayer()) {
        teamselect_init_data();
    } else {
        // Comes after the mission's own set-up, so that a stored loadout for this mission replaces
        // the defaults and not the other way round.
        common_restore_stored_loadout();
    }

    Common_mouse_released_ss = Common_mouse_released_wl = 0;
    static const int icon_rgba[NUM_ICON_COLORS][4] = {{32, 128, 128, 255}, {48, 160, 160, 255}, {64, 192, 192, 255},
                                                      {192, 128, 64, 255}, {175, 175, 175, 255}, {100, 100, 100, 255}};
    for (int i = 0; i < NUM_ICON_COLORS; i++) {
        gr_init_alphacolor(&Common_icon_colors[i], icon_rgba[i][0], icon_rgba[i][1], icon_rgba[i][2], icon_rgba[i][3],
                           AC_TYPE_HALF);
    }
}

// Does nothing unless the group is open. The screens are closed first, while the team pointers are
// still valid; the pointers are cleared after that, and the open flag goes last, so that
// common_select_init can run afresh.
void common_select_close()
{
    if (!Common_select_inited) {
        return;
    }
    wl_release_unopened();
    // The weapon screen is closed here only if it was opened; wl_release_unopened is called just
    // before in either case.
    if (Wl_inited) {
        weapon_select_close();
    }
    if (game_is_multiplayer()) {
        teamselect_close();
    }
    ship_select_close();
    brief_close();
    common_free_interface_palette();
    ss_unload_wing_icons();
    anim_release_all_instances(0);
    common_music_close();
    ss_clear_team_pointers();
    wl_forget_icons();
    common_clear_team_pointers();
    Common_select_inited = 0;
}

void common_set_active_window(UI_WINDOW *window)
{
    Common_active_window = window;
}

// Common_current_screen must already name the new screen, because it selects both the records and
// the gadgets. With an invalid screen or no window no button is made.
void common_buttons_init(UI_WINDOW *window)
{
    if (!window || !screen_ok(Common_current_screen)) {
        return;
    }
    const int screen = Common_current_screen - 1;
    brief_common_buttons *set = showing_buttons();
    for (int i = 0; i < NUM_COMMON_BUTTONS; i++) {
        brief_common_buttons &b = set[i];
        b.button = &Common_button_gadgets[screen][i];
        b.button->create(window, "", b.x, b.y, 60, 30, 0, 1);
        b.button->set_highlight_action(play_highlight);
        b.button->set_bmaps(b.filename, 3, 1);
        b.button->link_hotspot(b.hotspot);
    }
    // A second pass, after the gadgets exist, since each text is tied to its button.
    for (int i = 0; i < NUM_COMMON_BUTTONS; i++) {
        const common_label &l = Common_labels[i];
        window->add_xstr(XSTR(l.text, l.text_id), l.text_id, set[i].text_x, set[i].text_y, set[i].button, l.colour_set,
                         -1);
    }
    common_reset_buttons();
    // common_check_keys answers the same key combination. Both routes only set
    // Common_commit_pressed, so seeing one press twice still gives one commit.
    set[COMMON_COMMIT_BUTTON].button->set_hotkey(KEY_CTRLED_BIT | KEY_ENTER);
    set[COMMON_HELP_BUTTON].button->set_hotkey(KEY_F1);
    set[COMMON_OPTIONS_BUTTON].button->set_hotkey(KEY_F2);
    // In a briefing-only mission the two tabs are dead; common_check_keys refuses the matching
    // keys with a sound.
    if (brief_only_allow_briefing()) {
        set[COMMON_SS_BUTTON].button->disable();
        set[COMMON_WEAPON_BUTTON].button->disable();
    }
}

// Gives existing gadgets their pictures again without creating them anew, so hotkeys and the
// disabled state are left alone.
void common_buttons_load_bitmaps()
{
    brief_common_buttons *set = showing_buttons();
    if (!set) {
        return;
    }
    for (int i = 0; i < NUM_COMMON_BUTTONS; i++) {
        if (set[i].button) {
            set[i].button->set_bmaps(set[i].filename, 3, 1);
        }
    }
}

void common_reset_buttons()
{
    brief_common_buttons *set = showing_buttons();
    if (!set) {
        return;
    }
    for (int i = 0; i < NUM_COMMON_BUTTONS; i++) {
        if (set[i].button) {
            set[i].button->reset_status();
        }
    }
    // The showing screen's own tab is under the pointer after a switch: no
    // highlight sound for it.
    UI_BUTTON *own = set[Common_current_screen - 1].button;
    if (own) {
        own->skip_first_highlight_callback();
    }
}

namespace {

bool help_overlay_on()
{
    return help_overlay_active(HELP_BRIEFING) || help_overlay_active(HELP_SHIP) || help_overlay_active(HELP_WEAPON);
}

// Switches off all three overlays without asking which is up, as just one screen can be showing.
void help_overlays_off()
{
    help_overlay_set_state(HELP_BRIEFING, 0);
    help_overlay_set_state(HELP_SHIP, 0);
    help_overlay_set_state(HELP_WEAPON, 0);
}

// Asks for screen `screen`; the weapon loadout only when the check passes.
void common_request_screen(int screen, bool with_sound)
{
    // The check shows its own popup. On failure Common_next_screen keeps its value, and the switch
    // sound is not played either.
    if (screen == COMMON_WEAPON_SCREEN && !common_weapon_check()) {
        return;
    }
    if (with_sound) {
        gamesnd_play_interface_sound(COMMON_SOUND_SWITCH);
    }
    Common_next_screen = screen;
}

}  // namespace

// Runs one frame of the shared input: help overlay, chat, window, mouse flags, music and the
// pending screen change. Returns the key left for the showing screen, or 0 when the key was spent
// on closing the help overlay.
int common_select_do(float frametime)
{
    (void)frametime;
    const int res = common_res();
    // While help is showing, the gadgets below it are ignored so that a click does not reach them;
    // the help buttons are reset on all three screens.
    if (help_overlay_on()) {
        for (int s = 0; s < NUM_COMMON_SCREENS; s++) {
            UI_BUTTON *help = Common_buttons[s][res][COMMON_HELP_BUTTON].button;
            if (help) {
                help->reset_status();
            }
        }
        if (Common_active_window) {
            Common_active_window->set_ignore_gadgets(1);
        }
    } else if (Common_active_window) {
        Common_active_window->set_ignore_gadgets(0);
    }

    // The chat box sees input first, and what it returns is given to the window, so typed text
    // need not act as a shortcut.
    const int chat_key = chatbox_handle_input(-1);
    int key = 0;
    if (Common_active_window) {
        key = Common_active_window->process(chat_key, game_is_normal() ? 1 : 0);
    }
    int gadget_pressed = 0;
    brief_common_buttons *set = showing_buttons();
    if (set) {
        for (int i = 0; i < NUM_COMMON_BUTTONS; i++) {
            if (set[i].button && set[i].button->pressed()) {
                gadget_pressed = 1;
            }
        }
    }
    const bool released = (ui_mouse.b1_status & UI_MOUSE_JUST_RELEASED) != 0;

    // A key, a button or a mouse release closes the help. The key and the button press are then
    // cleared, so the same input does not also switch screens or restart the flash timer.
    if ((key > 0 || gadget_pressed > 0 || released) && help_overlay_on()) {
        help_overlays_off();
        if (Common_active_window) {
            Common_active_window->set_ignore_gadgets(0);
        }
        key = 0;
        gadget_pressed = 0;
    }

    // Rebuilt each frame, so a press or a release is visible for one frame only.
    Common_mouse_down = Common_mouse_released_ss = Common_mouse_released_wl = Common_mouse_pressed = 0;
    if (released) {
        Common_mouse_released_ss = Common_mouse_released_wl = 1;
    }
    if (ui_mouse.b1_status & UI_MOUSE_DOWN) {
        Common_mouse_down = 1;
    }
    if (ui_mouse.b1_status & UI_MOUSE_JUST_PRESSED) {
        Common_mouse_pressed = 1;
    }

    // Input restarts the idle time, which keeps the commit button from flashing while the player
    // is busy.
    if (key > 0 || gadget_pressed > 0) {
        common_flash_button_init();
    }

    common_music_do();

    // The request is a value and not a call: an event is posted on each frame in which the two
    // screens still differ.
    if (Common_next_screen != Common_current_screen) {
        switch (Common_next_screen) {
        case COMMON_BRIEFING_SCREEN:
            gameseq_post_event(GS_EVENT_START_BRIEFING);
            break;
        case COMMON_SS_SCREEN:
            gameseq_post_event(game_is_multiplayer() ? GS_EVENT_TEAM_SELECT : GS_EVENT_SHIP_SELECTION);
            break;
        case COMMON_WEAPON_SCREEN:
            // The request stays when the check fails: it is asked again next
            // frame.
            if (common_weapon_check()) {
                gameseq_post_event(GS_EVENT_WEAPON_SELECTION);
            }
            break;
        default:
            break;
        }
    }
    return key;
}

// Acts on the pressed state that processing the window has left behind, so common_select_do has to
// run earlier in the frame.
void common_check_buttons()
{
    brief_common_buttons *set = showing_buttons();
    if (!set) {
        return;
    }
    for (int i = 0; i < NUM_COMMON_BUTTONS; i++) {
        if (set[i].button && set[i].button->pressed()) {
            common_button_do(i);
        }
    }
}

void common_button_do(int index)
{
    switch (index) {
    case COMMON_COMMIT_BUTTON:
        // Only noted here; common_loadout_take_commit carries it out later.
        Common_commit_pressed = 1;
        break;
    case COMMON_BRIEFING_BUTTON:
        // The tab of the showing screen does nothing, and so makes no switch sound.
        if (Common_current_screen != COMMON_BRIEFING_SCREEN) {
            common_request_screen(COMMON_BRIEFING_SCREEN, true);
        }
        break;
    case COMMON_SS_BUTTON:
        if (Common_current_screen != COMMON_SS_SCREEN) {
            common_request_screen(COMMON_SS_SCREEN, true);
        }
        break;
    case COMMON_WEAPON_BUTTON:
        if (Common_current_screen != COMMON_WEAPON_SCREEN) {
            common_request_screen(COMMON_WEAPON_SCREEN, true);
        }
        break;
    case COMMON_HELP_BUTTON:
        gamesnd_play_interface_sound(COMMON_SOUND_HELP);
        launch_context_help();
        break;
    case COMMON_OPTIONS_BUTTON:
        gamesnd_play_interface_sound(COMMON_SOUND_OPTIONS);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    default:
        break;
    }
}

void common_check_keys(int key)
{
    // Applies to ship selection, the weapon loadout and Tab. The briefing key, Escape and commit
    // work regardless.
    const bool refused = brief_only_allow_briefing() != 0;
    switch (key) {
    case KEY_ESC:
        // Escape undoes the nearest thing first: an open closeup on the briefing, and only without
        // one does it leave, by a quit request in multiplayer or to the main menu.
        if (Common_current_screen == COMMON_BRIEFING_SCREEN && brief_closeup_active()) {
            brief_turn_off_closeup();
        } else if (game_is_multiplayer()) {
            multi_request_quit(3, -1, -1, -1);
        } else {
            gameseq_post_event(GS_EVENT_MAIN_MENU);
        }
        break;
    case KEY_B:
        if (Common_current_screen != COMMON_BRIEFING_SCREEN) {
            common_request_screen(COMMON_BRIEFING_SCREEN, false);
        }
        break;
    case KEY_S:
        if (refused) {
            gamesnd_play_interface_sound(COMMON_SOUND_REFUSED);
        } else if (Common_current_screen != COMMON_SS_SCREEN) {
            common_request_screen(COMMON_SS_SCREEN, false);
        }
        break;
    case KEY_W:
        if (refused) {
            gamesnd_play_interface_sound(COMMON_SOUND_REFUSED);
        } else if (Common_current_screen != COMMON_WEAPON_SCREEN) {
            common_request_screen(COMMON_WEAPON_SCREEN, false);
        }
        break;
    case KEY_TAB:
    case KEY_SHIFTED_BIT | KEY_TAB: {
        if (refused) {
            gamesnd_play_interface_sound(COMMON_SOUND_REFUSED);
            break;
        }
        if (!screen_ok(Common_current_screen)) {
            break;
        }
        // 1 -> 2 -> 3 -> 1 forward, the other way back.
        const int step = (key == KEY_TAB) ? 1 : 2;
        // Worked from 0 and turned back to 1 to 3. Backwards from screen 1: (1 - 1 + 2) % 3 + 1 =
        // 3. Landing on the weapon loadout still has to pass common_weapon_check.
        const int target = (Common_current_screen - 1 + step) % NUM_COMMON_SCREENS + 1;
        common_request_screen(target, false);
        break;
    }
    case KEY_CTRLED_BIT | KEY_ENTER:
        Common_commit_pressed = 1;
        break;
    case KEY_P:
        anim_all_paused = !anim_all_paused;
        break;
    default:
        break;
    }
}

// Draws held buttons once more in picture 2, for a screen that has painted over them since the
// window was drawn.
void common_redraw_pressed_buttons()
{
    brief_common_buttons *set = showing_buttons();
    if (!set) {
        return;
    }
    for (int i = 0; i < NUM_COMMON_BUTTONS; i++) {
        if (set[i].button && set[i].button->button_down()) {
            set[i].button->draw_forced(2);
        }
    }
}

void common_draw_screen_button()
{
    brief_common_buttons *set = showing_buttons();
    if (!set || !screen_ok(Common_next_screen)) {
        return;
    }
    // The first three buttons are in screen order, so screen 2 has its tab at index 1. The
    // requested screen is used and not the current one, so the new tab lights up as soon as it is
    // asked for.
    UI_BUTTON *tab = set[Common_next_screen - 1].button;
    if (tab) {
        tab->draw_forced(2);
    }
}

void common_render(float frametime)
{
    // The background is painted first, as it would cover the animations otherwise. Without a
    // bitmap nothing is cleared here.
    if (Brief_background_bitmap >= 0) {
        gr_screen.gf_set_bitmap(Brief_background_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    anim_render_all(0, frametime);
    anim_render_all(ON_SHIP_SELECT, frametime);
}

// One ship in a single slot is enough. Missing loadout records count as no ship, and the popup
// then tells the player why the weapon screen is closed.
int common_weapon_check()
{
    if (Cur_wing_slots) {
        for (int i = 0; i < MAX_WSS_SLOTS; i++) {
            if (Cur_wing_slots[i].ship_class >= 0) {
                return 1;
            }
        }
    }
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
          XSTR("At least one ship must be selected before proceeding to weapons loadout", 460));
    return 0;
}

void common_flash_button_init()
{
    Common_flash_start = timestamp(COMMON_FLASH_IDLE_MS);
    // Set to 1 and not to a new timestamp, so that only the idle wait holds back the first toggle.
    Common_flash_next = 1;
    Common_flash_on = 0;
}

// Advances the flash and returns its state, so it should run once per frame. It gives 0 until
// COMMON_FLASH_IDLE_MS have passed without a restart, and then changes over every
// COMMON_FLASH_TOGGLE_MS.
int common_flash_button()
{
    if (timestamp_is_set(Common_flash_start) && timestamp_passed(Common_flash_start)
        && timestamp_is_set(Common_flash_next) && timestamp_passed(Common_flash_next)) {
        Common_flash_next = timestamp(COMMON_FLASH_TOGGLE_MS);
        Common_flash_on = !Common_flash_on;
    }
    return Common_flash_on;
}

void common_loadout_draw_end(int screen, int help_overlay_id, int with_chat)
{
    // The screen is tested first, so the flash does not advance while the briefing is drawn.
    if ((screen == COMMON_SS_SCREEN || screen == COMMON_WEAPON_SCREEN) && common_flash_button()) {
        UI_BUTTON *commit = Common_buttons[screen - 1][common_res()][COMMON_COMMIT_BUTTON].button;
        if (commit) {
            // A pointer resting on the button counts as attention: the idle time starts over and
            // no flash is drawn over the highlight.
            if (commit->button_hilighted()) {
                common_flash_button_init();
            } else {
                commit->draw_forced(1);
            }
        }
    }
    if (with_chat && game_is_multiplayer()) {
        chatbox_draw();
        multi_common_render_voice_icon();
    }
    // Drawn last, so the help lies on top of the buttons and the chat box.
    help_overlay_maybe_blit(help_overlay_id);
}

void common_loadout_take_commit()
{
    if (!Common_commit_pressed) {
        return;
    }
    // Cleared first: the commit may leave the screen and close the group.
    Common_commit_pressed = 0;
    // In multiplayer the team selection handles the commit; in single player it is applied
    // directly.
    if (game_is_multiplayer()) {
        teamselect_commit_pressed();
    } else {
        loadout_commit();
    }
}

// A negative handle, meaning no bitmap, draws nothing, so callers need not test for a picture that
// failed to load.
void common_draw_bitmap_at(int bitmap, int x, int y)
{
    if (bitmap < 0) {
        return;
    }
    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(x, y, true);
}

// ---------------------------------------------------------------------------
// Model drawing

namespace {

const float COMMON_TWO_PI = 6.28318530718f;
const float COMMON_PI = 3.14159265359f;

void set_model_clip(int x, int y, int w, int h, int resize)
{
    gr_screen.gf_set_clip(x, y, w, h, resize != 0);
}

// Undoes what the two drawing functions set up, in reverse: the view was set last and ends first.
// A renderer may lack either call, and without hardware transform there is nothing to end.
void end_hardware_view()
{
    if (Cmdline_nohtl) {
        return;
    }
    if (gr_screen.gf_end_view) {
        gr_screen.gf_end_view();
    }
    if (gr_screen.gf_end_projection) {
        gr_screen.gf_end_projection();
    }
}

}  // namespace

// The caller keeps the angle between frames and this function advances it; without one nothing is
// drawn. A null eye lets the function place the camera by the model's size.
void common_render_rotating_model(int model_num, int x, int y, int w, int h, float *angle, const vec3d *eye,
                                  float zoom, float seconds_per_turn, int render_flags, int resize)
{
    if (!angle) {
        return;
    }
    // A full turn is spread over seconds_per_turn: at 4 seconds and a frame of 0.05 the step is
    // 6.283 * 0.05 / 4, about 0.079 radians. Zero or less holds the model still.
    if (seconds_per_turn > 0.0f) {
        *angle += COMMON_TWO_PI * flFrametime / seconds_per_turn;
    }
    // Keeps the angle from growing without end, which would cost precision; a loop, because one
    // long frame may add more than one turn.
    while (*angle > COMMON_TWO_PI) {
        *angle -= COMMON_TWO_PI;
    }

    matrix orient;
    const angles view_angles = {-0.6f, 0.0f, 0.0f};
    matrix_from_angles(&orient, &view_angles);
    const angles turn = {0.0f, 0.0f, *angle};
    // The fixed tilt goes in first and the growing angle is applied on top of it.
    matrix_rotate_by_angles(&orient, &turn);

    // The clip comes before the projection, which reads the aspect of the clipped area.
    set_model_clip(x, y, w, h, resize);
    r3d_start_frame(1, __FILE__, __LINE__);

    uint flags = (uint)render_flags;
    // Without an eye the camera stands 1.5 radii back, so a model of radius 20 is seen from z =
    // -30 and models of different size fill the area alike. A model that is not found counts as
    // radius 1.
    if (!eye) {
        const loaded_model *pm = model_get_polymodel(model_num);
        const float radius = pm ? pm->radius : 1.0f;
        const vec3d pos = {0.0f, 0.0f, -1.5f * radius};
        r3d_set_view_matrix(&pos, &vmd_identity_matrix, zoom);
        flags |= MRF_CENTRE_Z;
    } else {
        r3d_set_view_matrix(eye, &vmd_identity_matrix, zoom);
    }
    if (!Cmdline_nohtl) {
        if (gr_screen.gf_set_projection) {
            gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
        }
        if (gr_screen.gf_set_view) {
            gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
        }
    }

    // Lights left from earlier drawing are removed, so the picture depends on this one light
    // alone.
    light_reset();
    const vec3d light_dir = {0.0f, 1.0f, 0.0f};
    light_add_directional(&light_dir, 0.65f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    light_rotate_all();

    model_reset_instance(model_num);
    model_set_locked_detail_level(0);
    model_render(model_num, &orient, &vmd_zero_vector, flags);
    end_hardware_view();
    r3d_end_frame(__FILE__, __LINE__);
}

// Draws a still model for an icon. With sip the ship class supplies the camera position; without
// it the camera is worked out from the model's own bounds.
void common_render_model_icon(int model_num, int render_flags, float zoom, int x, int y, int w, int h,
                              const ship_class_info *sip, int resize)
{
    matrix orient;
    angles view = {0.0f, 0.0f, 0.0f};
    if (sip) {
        // Small craft are pitched by a quarter turn. Other ships are turned sideways: by 90
        // degrees if they can move or are cargo, by 180 degrees if they are stationary.
        if (sip->flags & (SCF_SUPPORT | SCF_FIGHTER | SCF_BOMBER | SCF_ESCAPEPOD)) {
            view.p = -COMMON_PI / 2.0f;
        } else {
            const float speed = vec3d_mag(&sip->max_velocity);
            view.h = (speed > 0.0f || (sip->flags & SCF_CARGO)) ? COMMON_PI / 2.0f : COMMON_PI;
        }
    } else {
        view.h = -COMMON_PI / 2.0f;
    }
    matrix_from_angles(&orient, &view);

    set_model_clip(x, y, w, h, resize);
    r3d_start_frame(1, __FILE__, __LINE__);
    const float view_zoom = zoom * 2.5f;

    if (sip) {
        r3d_set_view_matrix(&sip->closeup_position, &vmd_identity_matrix, view_zoom);
        if (!Cmdline_nohtl && gr_screen.gf_set_projection) {
            gr_screen.gf_set_projection(r3d_fov / 2.0f, gr_screen.clip_aspect, gr_view_near, gr_view_far);
        }
    } else {
        const loaded_model *pm = model_get_polymodel(model_num);
        // Used as it stands when the model is not found or has no submodels.
        vec3d eye = {0.0f, 0.0f, -10.0f};
        if (pm && pm->submodels && pm->submodel_count > 0) {
            // The first submodel that is not a thruster frames the picture.
            int sub = 0;
            for (int i = 0; i < pm->submodel_count; i++) {
                // If all names contain "thruster", sub stays 0 and the first submodel frames the
                // picture after all.
                if (!strstr(pm->submodels[i].name, "thruster")) {
                    sub = i;
                    break;
                }
            }
            const submodel_info &sm = pm->submodels[sub];
            vec3d centre;
            centre.x = (sm.box_min.x + sm.box_max.x) / 2.0f;
            centre.y = (sm.box_min.y + sm.box_max.y) / 2.0f;
            centre.z = (sm.box_min.z + sm.box_max.z) / 2.0f;
            // The model is turned a quarter, so its z axis runs across the picture. A box from z =
            // -2 to 6 has its centre at 2 and puts the eye at x = -2.
            eye.x = -centre.z;
            eye.y = -centre.y;
            // Negative for a positive zoom, so dividing by it gives a distance behind the model.
            // With view_zoom 1.0, t is about -0.546, and a radius of 3 asks for z of about -5.5.
            const float t = tanf(-view_zoom / 2.0f);
            float z = sm.box_min.x;
            // A zoom of zero would divide by zero; the eye then stays at the edge of the box.
            if (t != 0.0f) {
                z = std::min(z, eye.y / t);
                // The smallest value is the one farthest back, so the strictest of the three
                // limits wins. With box_min.x at -1 and the -5.5 from above, the eye goes to -5.5.
                z = std::min(z, sm.radius / t);
            }
            eye.z = z;
        }
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, view_zoom);
        if (!Cmdline_nohtl && gr_screen.gf_set_projection) {
            gr_screen.gf_set_projection(r3d_fov / 2.0f, gr_screen.clip_aspect, 0.05f, 1000.0f);
        }
    }

    model_set_locked_detail_level(0);
    // Has to follow both branches, as r3d_set_view_matrix determines the eye position and matrix
    // that are read here.
    if (!Cmdline_nohtl && gr_screen.gf_set_view) {
        gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
    }
    // An unlit model needs no light, so the lights already set up are left alone in that case.
    if (!(render_flags & MRF_UNLIT)) {
        light_reset();
        const vec3d light_dir = {-0.5f, 2.0f, -2.0f};
        light_add_directional(&light_dir, 0.65f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
        light_rotate_all();
    }
    model_reset_instance(model_num);
    model_render(model_num, &orient, &vmd_zero_vector, (uint)render_flags);
    end_hardware_view();
    r3d_end_frame(__FILE__, __LINE__);
    // Later drawing on the screen would otherwise be cut to the icon's rectangle.
    gr_screen.gf_reset_clip();
}

// ---------------------------------------------------------------------------
// List scrolling

int common_scroll_down(int *first_row, int rows, int visible)
{
    if (!first_row) {
        return 0;
    }
    // The list stops when its last row is in view. With 10 rows and 4 visible, first_row 5 moves
    // on to 6 because 4 < 10 - 5; at 6, 4 < 4 fails and 0 is returned.
    if (visible < rows && visible < rows - *first_row) {
        (*first_row)++;
        return 1;
    }
    return 0;
}

// Returns 1 when the list moved, so a caller can tell a real step from one at the top. A list that
// fits completely does not move.
int common_scroll_up(int *first_row, int rows, int visible)
{
    if (!first_row) {
        return 0;
    }
    if (visible < rows && *first_row > 0) {
        (*first_row)--;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Interface palette and screen music

char Common_interface_palette_name[33] = "";
int Common_interface_palette = -1;
int Common_music_start_time = 0;
int Brief_music_stream = -1;

void common_set_interface_palette(const char *name)
{
    if (!name) {
        name = "palette01";
    }
    // The same name is only a reason to stop while its bitmap is held; the comparison ignores
    // case.
    if (Common_interface_palette >= 0 && !strcasecmp(name, Common_interface_palette_name)) {
        return;
    }
    engine_strlcpy(Common_interface_palette_name, name, sizeof(Common_interface_palette_name));
    if (Common_interface_palette >= 0) {
        bm_release(Common_interface_palette);
        Common_interface_palette = -1;
    }
}

void common_free_interface_palette()
{
    if (Common_interface_palette >= 0) {
        bm_release(Common_interface_palette);
        Common_interface_palette = -1;
    }
    // Runs even when no interface palette was held.
    palette_restore();
}

void common_music_init(int slot)
{
    if (Cmdline_nomusic || slot < 0 || slot >= NUM_SCORES) {
        return;
    }
    // A slot without music of its own falls back to the first menu track, and the choice is
    // written back so that it holds for later screens too. With no tracks at all nothing is
    // started.
    if (Mission_music[slot] < 0) {
        if (Num_menu_music_tracks <= 0) {
            return;
        }
        Mission_music[slot] = 0;
    }
    const int track = Mission_music[slot];
    if (track >= Num_menu_music_tracks) {
        return;
    }
    // A stream that is already open is kept, so a second call only sets the start time again and
    // leaks no stream.
    if (Brief_music_stream < 0) {
        Brief_music_stream = Event_music_streams.open(Menu_music_tracks[track].filename, ASF_EVENTMUSIC);
    }
    // The music is not started here but 2.5 seconds later by common_music_do, which the screens
    // call each frame.
    Common_music_start_time = timestamp(2500);
}

void common_music_do()
{
    if (Cmdline_nomusic) {
        return;
    }
    if (Common_music_start_time != 0 && timestamp_passed(Common_music_start_time)) {
        // 0 means no start is pending. Clearing it first makes this a single attempt, also when
        // the stream is missing or already playing.
        Common_music_start_time = 0;
        if (Brief_music_stream >= 0 && !Event_music_streams.is_playing(Brief_music_stream)) {
            Event_music_streams.play(Brief_music_stream, Event_music_volume, 1);
        }
    }
}

void common_music_close()
{
    if (Cmdline_nomusic || Num_menu_music_tracks <= 0) {
        return;
    }
    if (Brief_music_stream >= 0) {
        Event_music_streams.close(Brief_music_stream, 1);
    }
    // Back to -1, so that the next common_music_init opens a new stream.
    Brief_music_stream = -1;
}

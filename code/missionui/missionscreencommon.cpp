// What the mission screens share: the per-team loadout records, the stored
// loadout, the drop classification, the multiplayer loadout block and the
// commit; then the interface palette and the screen music.

#include "missionui/missionscreencommon.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "hud/hudtarget.h"
#include "hud/hudwingmanstatus.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "object/object.h"
#include "palman/palman.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "weapon/weapon.h"

#include <cstring>
#include <strings.h>

stored_loadout Stored_loadout;

int Loadout_ship_pools[MAX_LOADOUT_TEAMS][LOADOUT_SHIP_POOL_SIZE];
int Loadout_weapon_pools[MAX_LOADOUT_TEAMS][LOADOUT_WEAPON_POOL_SIZE];
loadout_slot Loadout_wing_slots[MAX_LOADOUT_TEAMS][MAX_WSS_SLOTS];
int *Cur_ship_pool = nullptr;
int *Cur_weapon_pool = nullptr;
loadout_slot *Cur_wing_slots = nullptr;
int Common_team = 0;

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

void common_clear_team_pointers()
{
    Cur_wing_slots = nullptr;
    Cur_ship_pool = nullptr;
    Cur_weapon_pool = nullptr;
}

void common_store_loadout()
{
    if (!Cur_ship_pool || !Cur_weapon_pool || !Cur_wing_slots) {
        return;
    }
    memcpy(Stored_loadout.ship_pool, Cur_ship_pool, sizeof(Stored_loadout.ship_pool));
    memcpy(Stored_loadout.weapon_pool, Cur_weapon_pool, sizeof(Stored_loadout.weapon_pool));
    memcpy(Stored_loadout.slots, Cur_wing_slots, sizeof(Stored_loadout.slots));
}

int common_stored_loadout_valid(const stored_loadout *lo)
{
    if (!lo) {
        return 0;
    }
    if (!memchr(lo->mission_filename, '\0', sizeof(lo->mission_filename))
        || !memchr(lo->mission_modified, '\0', sizeof(lo->mission_modified))) {
        return 0;
    }
    for (int count : lo->ship_pool) {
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

int common_stored_loadout_check(stored_loadout *lo)
{
    if (!lo) {
        return 0;
    }
    if (common_stored_loadout_valid(lo)) {
        return 1;
    }
    memset(lo, 0, sizeof(*lo));
    return 0;
}

int common_restore_stored_loadout()
{
    if (game_is_multiplayer() || !Cur_ship_pool || !Cur_weapon_pool || !Cur_wing_slots) {
        return 0;
    }
    if (strcasecmp(Stored_loadout.mission_filename, Current_mission_filename) != 0) {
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
    ss_sync_from_loadout();
    wl_rebuild_after_restore();
    return copied;
}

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
        if (wingnum < 0 || wingnum >= Num_wings) {
            continue;
        }
        wing_record *wingp = &Wings[wingnum];
        const loadout_slot *stored = &Stored_loadout.slots[w * MAX_WING_SLOTS];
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
        int removed[MAX_WING_SLOTS];
        int removed_count = 0;
        for (int k = 0; k < MAX_WING_SLOTS; k++) {
            const int shipnum = wingp->ships[k];
            if (shipnum < 0 || shipnum >= MAX_SHIPS) {
                continue;
            }
            ship *shipp = &Ships[shipnum];
            const loadout_slot *s = &stored[k];
            if (shipp->ship_class == s->ship_class) {
                wl_set_ship_weapons_from_slot(&shipp->weapons, s);
            } else if (s->ship_class >= 0) {
                ship_change_class(shipnum, s->ship_class, 0);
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

int common_get_drop_type(int from_slot, int from_list, int to_slot, int to_list, int slot_of_bank)
{
    bool target_empty = false;
    if (Cur_wing_slots && to_slot >= 0) {
        if (slot_of_bank < 0) {
            target_empty = to_slot < MAX_WSS_SLOTS && Cur_wing_slots[to_slot].ship_class == -1;
        } else if (slot_of_bank < MAX_WSS_SLOTS && to_slot < MAX_SHIP_WEAPONS) {
            target_empty = Cur_wing_slots[slot_of_bank].weapon_count[to_slot] == 0;
        }
    }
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
        byte(v);
        byte(v >> 8);
    }
};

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

int16_t count16(int v)
{
    return (int16_t)clamp_int(v, -32768, 32767);
}

}  // namespace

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
            w.le16((uint16_t)clamp_int(Cur_weapon_pool[c], 0, 32767));
        }
    }
    w.byte(0xFF);
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        const loadout_slot &slot = Cur_wing_slots[i];
        w.byte(class_byte(slot.ship_class));
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            w.byte(class_byte(slot.weapon_class[b]));
            w.le16((uint16_t)count16(slot.weapon_count[b]));
        }
    }
    w.byte(sound < 0 ? 0xFF : clamp_int(sound, 0, 254));
    int id = -1;
    if (player >= 0 && player < MAX_NET_PLAYERS) {
        id = net_players[player].player_id;
    }
    w.le16((uint16_t)(int16_t)id);
    return w.overflow ? -1 : w.at;
}

int common_unpack_loadout(const ubyte *buffer, int size, int sender)
{
    if (!game_is_multiplayer()) {
        return 0;
    }
    // Only the server hands out loadouts; a block from anyone else (or
    // with no pools to write) is refused.
    if (sender < 0 || sender >= MAX_NET_PLAYERS || !(net_players[sender].flags & NPF_SERVER)) {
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
        if (c >= LOADOUT_SHIP_POOL_SIZE || ++entries > LOADOUT_SHIP_POOL_SIZE) {
            return -1;
        }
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
    if (r.short_read) {
        return -1;
    }

    memcpy(Cur_ship_pool, ships, sizeof(ships));
    memcpy(Cur_weapon_pool, weapons, sizeof(weapons));
    memcpy(Cur_wing_slots, slots, sizeof(slots));
    if (local_net_player && local_net_player->player_id == id && sound != 0xFF) {
        gamesnd_play_interface_sound(sound);
    }
    return r.at;
}

// ---------------------------------------------------------------------------
// Commit

void loadout_commit()
{
    if (Ship_select_num_wings < 1) {
        // The player flies alone: the chosen class, with slot 0's banks.
        int sc = Ship_select_class;
        if (sc < 0 && Common_team >= 0 && Common_team < MAX_TEAM_POOLS) {
            sc = Team_pools[Common_team].default_ship;
        }
        if (Player_ship && player_obj && sc >= 0 && sc < Num_ship_classes) {
            if (Player_ship->ship_class != sc) {
                ship_change_class(player_obj->instance, sc, 0);
            }
            if (Player) {
                Player->last_ship_class = sc;
            }
        }
        if (player_obj && Cur_wing_slots && wl_apply_slot_to_object(OBJ_INDEX(player_obj), &Cur_wing_slots[0]) < 0) {
            popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", XSTR("Player ship has no weapons", 461));
            return;
        }
    } else if (!game_is_multiplayer()) {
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
        SAFE_STRCPY(Stored_loadout.mission_filename, Current_mission_filename);
        SAFE_STRCPY(Stored_loadout.mission_modified, Mission_info.modified);
        common_store_loadout();
    }
    mouse_set_pos(gr_screen.max_w / 2, gr_screen.max_h / 2);

    if (!game_is_multiplayer()) {
        gameseq_post_event(GS_EVENT_ENTER_GAME);
        return;
    }
    multi_sync_mode = MULTI_SYNC_POST_BRIEFING;
    gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
    if (local_net_player && (local_net_player->flags & NPF_HOST) && !(local_net_player->flags & NPF_SERVER)) {
        multi_send_start_game_info(1, 0);
    }
}

void common_select_close()
{
    ENGINE_STUB();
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
    palette_restore();
}

void common_music_init(int slot)
{
    if (Cmdline_nomusic || slot < 0 || slot >= NUM_SCORES) {
        return;
    }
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
    if (Brief_music_stream < 0) {
        Brief_music_stream = Event_music_streams.open(Menu_music_tracks[track].filename, ASF_EVENTMUSIC);
    }
    Common_music_start_time = timestamp(2500);
}

void common_music_do()
{
    if (Cmdline_nomusic) {
        return;
    }
    if (Common_music_start_time != 0 && timestamp_passed(Common_music_start_time)) {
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
    Brief_music_stream = -1;
}

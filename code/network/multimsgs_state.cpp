// The shared game records kept in step: the netgame record with the screen
// changes that follow its state, every participant's state, team and slot,
// the server's periodic report to each player about his own ship and the
// pause, and the mission-file signatures compared before a mission.
//
// Packets only a server sends are ignored when they reach a server; a
// client takes them only from its server (the walk's direction rule). A
// server takes a client's net-player entries only for the sender's own
// player, and its game settings only from the game host.

#include "network/multimsgs.h"

#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multi_pause.h"
#include "network/multi_team.h"
#include "network/multi_missioncheck.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ship/ship.h"

#include <cstring>
#include <strings.h>

#define FILE_SIG_INFO 0x06
#define FILE_SIG_REQUEST 0x09
#define PLAYER_SETTINGS 0x21
#define CLIENT_STATUS 0x29
#define GAME_UPDATE 0xE3
#define NETPLAYER_UPDATE 0xE4

// Per-player lists: each entry opens with LIST_ENTRY, LIST_END closes them.
#define LIST_ENTRY 0
#define LIST_END 0xFF

#define CLIENT_STATUS_PAUSED 0x1
#define CLIENT_STATUS_SHIP 0x2
// A player without a ship report: joining in progress, an observer,
// respawning or dead for good.
#define CLIENT_STATUS_NO_SHIP                                                                                       \
    (NPF_INGAME_JOIN | NPF_OBSERVER | NPF_OBSERVER_PLAYER | NPF_DEAD_NO_RESPAWN | NPF_RESPAWNING)
// Subsystem strengths a status carries at most (a count byte).
#define CLIENT_STATUS_MAX_SUBSYSTEMS 255

// The GAME_INFO sub-code carrying the mission description.
#define GAME_INFO_DESCRIPTION 1

// Wing slots: four to a wing, three wings to a team.
#define SLOTS_PER_WING 4
#define WINGS_PER_TEAM 3

// Mission file names from the server are file names here: at most this many
// characters, with the mission extension.
#define MISSION_NAME_MAX 31
#define MISSION_EXTENSION ".cv2"

namespace {

int local_index()
{
    return local_net_player ? (int)(local_net_player - net_players) : -1;
}

bool local_is_host()
{
    return local_net_player && (local_net_player->flags & NPF_HOST);
}

// The connected entry of the id, null when none.
net_player *player_by_id(int id)
{
    const int index = multi_player_index_by_id((short)id);
    return index < 0 ? nullptr : &net_players[index];
}

// Sends to one player, or on the server to every eligible player.
void send_to(net_player *target, const ubyte *data, int length, bool reliable)
{
    if (target) {
        if (reliable) {
            multi_send_reliable(target, data, length);
        } else {
            multi_send_unreliable(target, data, length);
        }
    } else if (reliable) {
        multi_broadcast_reliable(data, length, nullptr);
    } else {
        multi_broadcast_unreliable(data, length, nullptr);
    }
}

// The text cut to a field of room bytes, terminator included.
void copy_name(char *field, int room, const char *text)
{
    size_t length = std::strlen(text);
    if (length > (size_t)room - 1) {
        length = (size_t)room - 1;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// The netgame's mission file becomes the one the next mission start loads.
void take_netgame_mission()
{
    copy_name(Current_mission_filename, MISSION_FILENAME_LEN, netgame.mission_name);
}

// 0..255 of value as a part of max, truncated towards zero.
ubyte percent_of(float value, float max)
{
    const float percent = max > 0.0f ? value * 100.0f / max : 0.0f;
    if (!(percent > 0.0f)) {
        return 0;
    }
    return percent >= 255.0f ? (ubyte)255 : (ubyte)(int)percent;
}

}  // namespace

// ---------------------------------------------------------------------------
// The netgame record.

void send_game_update(net_player *target)
{
    if (!local_net_player) {
        return;
    }
    const bool server = multi_is_server();
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(GAME_UPDATE);
    w.put_string(netgame.name);
    w.put_string(netgame.mission_name);
    w.put_string(netgame.title);
    w.put_string(netgame.campaign_name);
    w.put_int(netgame.campaign_mode);
    w.put_int(netgame.max_players);
    w.put_int(netgame.security);
    w.put_int(netgame.respawn);
    w.put_int((int)netgame.flags);
    w.put_int((int)netgame.type_flags);
    w.put_int(netgame.setup_word);
    w.put_ubyte(netgame.setup_byte);
    if (server) {
        w.put_int(netgame.state);
    }
    if (w.failed()) {
        return;
    }
    multi_log_printf("Sending GAME_UPDATE");
    if (!server) {
        multi_send_reliable(local_net_player, data, w.length());
    } else if (target) {
        multi_send_reliable(target, data, w.length());
        send_game_info(&target->addr, GAME_INFO_DESCRIPTION);
    } else {
        multi_broadcast_reliable(data, w.length(), nullptr);
        for (net_player &np : net_players) {
            if ((np.flags & NPF_CONNECTED) && !(np.flags & NPF_SERVER)) {
                send_game_info(&np.addr, GAME_INFO_DESCRIPTION);
            }
        }
    }
    if (local_is_host()) {
        multi_options_send_netgame();
    }
}

// A client's screens follow the netgame from its old state to the new one.
static void multi_game_update_follow_state(int old_state, int new_state)
{
    const int current = gameseq_get_state();
    const bool in_debriefing = current == GS_STATE_DEBRIEF || current == GS_STATE_MULTI_DOGFIGHT_DEBRIEF;
    switch (new_state) {
    case NETGAME_STATE_MISSION_SYNC: {
        const bool from_setup = old_state == NETGAME_STATE_FORMING || current == GS_STATE_MULTI_HOST_SETUP ||
                                current == GS_STATE_MULTI_CLIENT_SETUP;
        const bool from_debriefing = old_state == NETGAME_STATE_DEBRIEF || in_debriefing;
        if (!from_setup && !from_debriefing) {
            break;
        }
        multi_close_stacked_screens();
        if (from_debriefing) {
            multi_reset_players_for_mission();
        }
        multi_sync_mode = MULTI_SYNC_PRE_BRIEFING;
        take_netgame_mission();
        gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
        break;
    }
    case NETGAME_STATE_BRIEFING:
        // The sync after the briefing also runs in mission sync: it never
        // leads back into the briefing.
        if ((old_state == NETGAME_STATE_MISSION_SYNC || current == GS_STATE_MULTI_MISSION_SYNC) &&
            multi_sync_mode != MULTI_SYNC_POST_BRIEFING) {
            multi_close_stacked_screens();
            take_netgame_mission();
            gameseq_post_event(GS_EVENT_START_BRIEFING);
        }
        break;
    case NETGAME_STATE_FORMING:
        if (old_state == NETGAME_STATE_DEBRIEF || in_debriefing) {
            multi_close_stacked_screens();
            multi_reset_players_for_mission();
            gameseq_post_event(local_is_host() ? GS_EVENT_MULTI_HOST_SETUP : GS_EVENT_MULTI_CLIENT_SETUP);
        }
        break;
    default:
        break;
    }
}

void process_game_update(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const bool server = multi_is_server();
    char name[NETGAME_NAME_LEN + 1];
    char mission[NETGAME_NAME_LEN + 1];
    char title[NETGAME_NAME_LEN + 1];
    char campaign[NETGAME_NAME_LEN + 1];
    r.get_string(name, sizeof(name));
    r.get_string(mission, sizeof(mission));
    r.get_string(title, sizeof(title));
    r.get_string(campaign, sizeof(campaign));
    const int campaign_mode = r.get_int();
    const int max_players = r.get_int();
    const int security = r.get_int();
    const int respawn = r.get_int();
    const uint flags = (uint)r.get_int();
    const uint type_flags = (uint)r.get_int();
    const int setup_word = r.get_int();
    const ubyte setup_byte = r.get_ubyte();
    // Only the server's update carries the netgame state.
    const int state = server ? 0 : r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    if (server) {
        // Clients other than the game host (a standalone server's host)
        // have no say in the game's settings.
        const net_player *from = hinfo->id < 0 ? nullptr : player_by_id(hinfo->id);
        if (!from || !(from->flags & NPF_HOST)) {
            return;
        }
    }
    copy_name(netgame.name, sizeof(netgame.name), name);
    copy_name(netgame.mission_name, sizeof(netgame.mission_name), mission);
    copy_name(netgame.title, sizeof(netgame.title), title);
    copy_name(netgame.campaign_name, sizeof(netgame.campaign_name), campaign);
    netgame.campaign_mode = campaign_mode;
    netgame.max_players = max_players;
    netgame.security = security;
    netgame.respawn = respawn;
    netgame.flags = flags;
    netgame.type_flags = type_flags;
    netgame.setup_word = setup_word;
    netgame.setup_byte = setup_byte;
    if (server) {
        return;
    }
    const int old_state = netgame.state;
    multi_game_update_follow_state(old_state, state);
    netgame.state = state;
}

// ---------------------------------------------------------------------------
// Net-player states.

void send_netplayer_update(net_player *target)
{
    if (!local_net_player) {
        return;
    }
    const bool server = multi_is_server();
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(NETPLAYER_UPDATE);
    for (const net_player &np : net_players) {
        const bool listed = server ? (np.flags & NPF_CONNECTED) != 0 : &np == local_net_player;
        if (!listed) {
            continue;
        }
        w.put_ubyte(LIST_ENTRY);
        w.put_ushort((ushort)np.player_id);
        w.put_int(np.state);
        w.put_int(np.loadout_slot_index);
        w.put_int(np.tracker_id);
        w.put_ubyte(0);
    }
    w.put_ubyte(LIST_END);
    if (w.failed()) {
        return;
    }
    multi_log_printf("Sending NETPLAYER_UPDATE");
    send_to(server ? target : local_net_player, data, w.length(), !game_is_in_mission());
}

void process_netplayer_update(const ubyte *packet, packet_header_info *hinfo)
{
    struct entry {
        int id, state, slot, tracker_id;
    };
    entry entries[MAX_NET_PLAYERS];
    int count = 0;
    packet_reader r(packet, hinfo);
    int marker;
    while ((marker = r.get_ubyte()) == LIST_ENTRY && !r.failed()) {
        entry e;
        e.id = r.get_ushort();
        e.state = r.get_int();
        e.slot = r.get_int();
        e.tracker_id = r.get_int();
        r.get_ubyte();
        // A slot names a team's wing slot, or none (-1).
        if (e.slot != -1) {
            r.check_index(e.slot, MAX_NET_PLAYERS);
        }
        if (r.check_index(count, MAX_NET_PLAYERS)) {
            entries[count++] = e;
        }
    }
    if (marker != LIST_END) {
        r.check_index(0, 0);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player) {
        return;
    }
    const bool server = multi_is_server();
    net_player *last = nullptr;
    for (int i = 0; i < count; i++) {
        const entry &e = entries[i];
        net_player *np = player_by_id(e.id);
        // Nobody changes this machine's own state; a client speaks only for
        // itself.
        if (!np || np == local_net_player || (server && e.id != hinfo->id)) {
            continue;
        }
        np->loadout_slot_index = e.slot;
        np->tracker_id = e.tracker_id;
        if (np->state == NETPLAYER_STATE_JOINING && e.state == NETPLAYER_STATE_JOINED &&
            (netgame.type_flags & NG_TYPE_TEAM)) {
            // The join placed it already; placing it again would count it
            // on its new team and could move it back.
            teamplay_send_team_update();
        }
        np->state = e.state;
        last = np;
    }
    if (!server) {
        return;
    }
    send_netplayer_update(nullptr);
    if (game_is_standalone() && last && (last->flags & NPF_HOST)) {
        if (last->state == NETPLAYER_STATE_STD_HOST_SETUP) {
            netgame.state = NETGAME_STATE_STD_HOST_SETUP;
        } else if (last->state == NETPLAYER_STATE_HOST_SETUP && netgame.state != NETGAME_STATE_MISSION_SYNC) {
            netgame.state = NETGAME_STATE_FORMING;
        }
    }
}

// ---------------------------------------------------------------------------
// Teams, wings and slots.

void send_player_settings(net_player *target)
{
    if (!local_net_player) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(PLAYER_SETTINGS);
    for (const net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED)) {
            continue;
        }
        const int slot = np.loadout_slot_index;
        w.put_ubyte(LIST_ENTRY);
        w.put_ushort((ushort)np.player_id);
        w.put_int(np.team);
        w.put_int(slot < 0 ? -1 : slot / SLOTS_PER_WING);
        w.put_int(slot < 0 ? -1 : slot % SLOTS_PER_WING);
    }
    w.put_ubyte(LIST_END);
    if (w.failed()) {
        return;
    }
    multi_log_printf("Sending PLAYER_SETTINGS");
    send_to(target, data, w.length(), true);
}

void process_player_settings(const ubyte *packet, packet_header_info *hinfo)
{
    struct entry {
        int id, team, slot;
    };
    entry entries[MAX_NET_PLAYERS];
    int count = 0;
    packet_reader r(packet, hinfo);
    int marker;
    while ((marker = r.get_ubyte()) == LIST_ENTRY && !r.failed()) {
        entry e;
        e.id = r.get_ushort();
        e.team = r.get_int();
        const int wing = r.get_int();
        const int position = r.get_int();
        r.check_index(e.team, MULTI_TEAM_COUNT);
        // A wing and a position in it, or neither.
        if (wing == -1 && position == -1) {
            e.slot = -1;
        } else if (r.check_index(wing, WINGS_PER_TEAM) && r.check_index(position, SLOTS_PER_WING)) {
            e.slot = wing * SLOTS_PER_WING + position;
        } else {
            e.slot = -1;
        }
        if (r.check_index(count, MAX_NET_PLAYERS)) {
            entries[count++] = e;
        }
    }
    if (marker != LIST_END) {
        r.check_index(0, 0);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    for (int i = 0; i < count; i++) {
        net_player *np = player_by_id(entries[i].id);
        if (np) {
            np->team = entries[i].team;
            np->loadout_slot_index = entries[i].slot;
        }
    }
    if (!game_is_in_mission()) {
        local_net_player->state = NETPLAYER_STATE_SETTINGS_ACK;
        send_netplayer_update(nullptr);
    }
    multi_common_add_text(XSTR("Received player settings packet\n", 721), 0);
}

// ---------------------------------------------------------------------------
// The server's report on a player's own ship, and the pause.

void multi_send_client_status(net_player *pl)
{
    if (!pl || pl < net_players || pl >= net_players + MAX_NET_PLAYERS || !multi_is_server()) {
        return;
    }
    const int shipnum = multi_player_ship_index((int)(pl - net_players));
    ubyte flags = 0;
    if (multi_paused) {
        flags = CLIENT_STATUS_PAUSED;
    } else if (game_is_in_mission() && !(pl->flags & CLIENT_STATUS_NO_SHIP) && shipnum >= 0) {
        flags = CLIENT_STATUS_SHIP;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(CLIENT_STATUS);
    w.put_ubyte(flags);
    if (flags & CLIENT_STATUS_PAUSED) {
        w.put_ushort((ushort)(multi_pauser ? multi_pauser->player_id : -1));
    }
    if (flags & CLIENT_STATUS_SHIP) {
        ship *shipp = &Ships[shipnum];
        const object *objp = &obj_array[shipp->objnum];
        w.put_ubyte(percent_of(objp->hull_strength, shipp->ship_max_hull_strength));
        const float quadrant_max = obj_get_max_shield_quad(objp);
        for (float quadrant : objp->shield_quadrant) {
            w.put_ubyte(percent_of(quadrant, quadrant_max));
        }
        // The count is of the strengths that follow: the ship's own list,
        // which a receiver compares with its class.
        int count = 0;
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            count++;
        }
        count = count > CLIENT_STATUS_MAX_SUBSYSTEMS ? CLIENT_STATUS_MAX_SUBSYSTEMS : count;
        w.put_ubyte((ubyte)count);
        ship_subsys *ss = shipp->subsys_list.next;
        for (int i = 0; i < count; i++, ss = ss->next) {
            w.put_ubyte(percent_of(ss->current_hits, ss->max_hits));
        }
        w.put_ubyte((ubyte)(pl->pilot ? pl->pilot->threat_flags : 0));
        w.put_float(shipp->weapon_energy);
        w.put_int(shipp->weapons.num_secondary_banks);
        for (int b = 0; b < shipp->weapons.num_secondary_banks; b++) {
            w.put_int(shipp->weapons.secondary_bank_ammo[b]);
        }
    }
    w.put_int(pl->loss_percent);
    if (!w.failed()) {
        multi_send_unreliable(pl, data, w.length());
    }
}

void process_client_status(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int flags = r.get_ubyte();
    const int pauser_id = (flags & CLIENT_STATUS_PAUSED) ? r.get_ushort() : -1;
    ubyte hull = 0;
    ubyte shields[4] = {};
    int subsystem_count = 0;
    ubyte subsystems[CLIENT_STATUS_MAX_SUBSYSTEMS] = {};
    int threat_flags = 0;
    float weapon_energy = 0.0f;
    int banks = 0;
    int ammo[MAX_SHIP_SECONDARY_BANKS] = {};
    if (flags & CLIENT_STATUS_SHIP) {
        hull = r.get_ubyte();
        r.get_bytes(shields, 4);
        subsystem_count = r.get_ubyte();
        r.get_bytes(subsystems, subsystem_count);
        threat_flags = r.get_ubyte();
        weapon_energy = r.get_float();
        banks = r.get_int();
        // Each bank is four bytes: a count the packet cannot hold fails.
        r.check_index(banks, r.remaining() / 4 + 1);
        for (int b = 0; b < banks && !r.failed(); b++) {
            const int value = r.get_int();
            // Banks the local ship does not have are read and dropped.
            if (b < MAX_SHIP_SECONDARY_BANKS) {
                ammo[b] = value;
            }
        }
    }
    const int loss = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    if (flags & CLIENT_STATUS_PAUSED) {
        multi_pauser = player_by_id(pauser_id);
    }
    const int shipnum = multi_player_ship_index(local_index());
    if ((flags & CLIENT_STATUS_SHIP) && !(local_net_player->flags & NPF_INGAME_JOIN) && shipnum >= 0) {
        ship *shipp = &Ships[shipnum];
        object *objp = &obj_array[shipp->objnum];
        objp->hull_strength = hull * shipp->ship_max_hull_strength / 100.0f;
        const float quadrant_max = obj_get_max_shield_quad(objp);
        for (int q = 0; q < 4; q++) {
            objp->shield_quadrant[q] = shields[q] * quadrant_max / 100.0f;
        }
        if (subsystem_count == Ship_classes[shipp->ship_class].subsystem_count) {
            ship_subsys *ss = shipp->subsys_list.next;
            for (int i = 0; i < subsystem_count && ss && ss != &shipp->subsys_list; i++, ss = ss->next) {
                ss->current_hits = subsystems[i] * ss->max_hits / 100.0f;
            }
            ship_recalc_subsys_strengths(shipp);
        }
        shipp->weapon_energy = weapon_energy;
        const int own_banks = shipp->weapons.num_secondary_banks;
        for (int b = 0; b < banks && b < own_banks && b < MAX_SHIP_SECONDARY_BANKS; b++) {
            shipp->weapons.secondary_bank_ammo[b] = ammo[b];
        }
        if (local_net_player->pilot) {
            local_net_player->pilot->threat_flags = threat_flags;
        }
    }
    local_net_player->loss_status = loss;
    if (!popup_active() && !(local_net_player->flags & (NPF_RESPAWNING | NPF_DEAD_NO_RESPAWN))) {
        if (flags & CLIENT_STATUS_PAUSED) {
            multi_pause_remote_pause();
        } else {
            multi_pause_remote_unpause();
        }
    }
}

// ---------------------------------------------------------------------------
// Mission-file signatures.

static bool multi_mission_name_acceptable(const char *name)
{
    return multi_file_name_acceptable(name, MISSION_EXTENSION, MISSION_NAME_MAX);
}

void send_file_sig_request(const char *file_name)
{
    if (!multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(FILE_SIG_REQUEST);
    w.put_string(file_name);
    if (!w.failed()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

void process_file_sig_request(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    // Room for a name too long for the mission field, so that it is seen.
    char name[2 * MISSION_NAME_MAX + 2];
    r.get_string(name, sizeof(name));
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    if (!multi_mission_name_acceptable(name)) {
        multi_log_printf("Mission file name \"%s\" from the server is not a mission file name", name);
        multi_request_quit(0, -1, MULTI_QUIT_LOAD_FAILED, -1);
        return;
    }
    copy_name(netgame.mission_name, sizeof(netgame.mission_name), name);
    take_netgame_mission();
    multi_compute_mission_checksum(name);
    if (!multi_quit_pending()) {
        send_file_sig_info(Multi_current_file_checksum, Multi_current_file_length);
    }
}

void send_file_sig_info(short checksum, int length)
{
    if (!local_net_player || multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, sizeof(data));
    w.put_header(FILE_SIG_INFO);
    w.put_ushort((ushort)checksum);
    w.put_int(length);
    multi_log_printf("Sending FILE_SIG_INFO");
    multi_send_reliable(local_net_player, data, w.length());
}

void process_file_sig_info(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const short checksum = (short)r.get_ushort();
    const int length = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || !multi_is_server() || hinfo->id < 0) {
        return;
    }
    multi_check_player_mission_file(hinfo->id, checksum, length);
}

// The packets of the join handshake: the request, its acceptance or
// rejection, the newcomer announced to the others, the details of everyone
// already there, and the restricted-join question.
//
// The request and its answers travel before the newcomer is a connected
// player, so they go straight to the socket layer; the rest use the
// per-player buffers. Image names that arrive here are later used as file
// names, so only bare names of the images' own kind are kept.

#include "network/multi_join.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_missioncheck.h"
#include "network/multi_observer.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multi_team.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/net_clock.h"
#include "network/tsnet_reliable.h"
#include "object/object.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "tracker/tracker.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// These values are the packet types on the wire, so sender and receiver must agree on every one of
// them. The game list packets of the query code already use 0xB5 and 0xB6, so a new join packet
// has to avoid those two as well.
#define JOIN_REQUEST 0xB1
#define JOIN_ACCEPTED 0xB2
#define JOIN_REJECTED 0xB3
#define NEW_PLAYER 0xB4
#define NEW_CLIENT_DETAILS 0xBB
#define RESTRICTED_JOIN_QUERY 0x27

// NEW_CLIENT_DETAILS markers: an entry follows, more entries follow in
// another packet, the last packet.
#define DETAILS_ENTRY 0
// A receiver adds the players of a packet closed with this marker and then waits. The steps that
// finish its join run only on a packet closed with DETAILS_LAST.
#define DETAILS_MORE 1
#define DETAILS_LAST 2

// RESTRICTED_JOIN_QUERY sub-codes.
#define RJQ_QUESTION 0
// The packet's code byte changes meaning with the sub-code. In a question it holds one of the
// MULTI_JOIN_QUERY_ values, and in an accepting answer it is the team the newcomer is put on.
#define RJQ_ACCEPT 1
#define RJQ_REFUSE 2

// How long the host has to answer a restricted join.
#define RESTRICTED_JOIN_ANSWER_MS 5000

// The game sound of a restricted join on the server, and the interface
// sound of the question on the host.
#define SND_RESTRICTED_JOIN 1
#define ISND_RESTRICTED_JOIN_QUESTION 15

// PLAYER_STATS sub-code of the all-time block.
#define STATS_ALLTIME 1

// The local option that empties the multiplayer data folder before a game.
#define LOCAL_OPTION_FLUSH_CACHE 0x8

// The wire form of a net_addr.
#define NET_ADDR_WIRE_SIZE 16

// The extension of pilot and squadron images.
static const char *const IMAGE_EXTENSION = ".pcx";

// ---------------------------------------------------------------------------
// The join request record.

namespace {

// Offsets of the record's fields.
const int JR_PASSWD = 0;
const int JR_CALLSIGN = 17;
const int JR_IMAGE = 46;
const int JR_SQUAD_IMAGE = 79;
const int JR_RANK = 112;
const int JR_FLAGS = 113;
// The flags byte sits at 113 and this four-byte value starts at 116, so bytes 114 and 115 belong
// to no field. They go out as zero because the writer clears the whole record first.
const int JR_TRACKER_ID = 116;
const int JR_OPTIONS_FLAGS = 120;
const int JR_OPTIONS_UPDATE = 124;
const int JR_VERSION = 128;
const int JR_VERSION2 = 129;
const int JR_SQUAD_NAME = 130;

// Clears the whole field before copying, so the bytes behind a short text are zero on the wire and
// never leftovers of an earlier value. A text too long for the room is cut.
void put_text(ubyte *out, int offset, int room, const char *text)
{
    std::memset(out + offset, 0, (size_t)room);
    engine_strlcpy((char *)out + offset, text, (size_t)room);
}

// Copies the fixed field whole and then forces a terminator into its last byte, because the bytes
// come from another machine and may hold none. With a room of 4 and the bytes a, b, c, d the
// result is "abc".
void get_text(char *field, int room, const ubyte *in, int offset)
{
    std::memcpy(field, in + offset, (size_t)room);
    field[room - 1] = '\0';
}

// Writes the low byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01. Shifting an unsigned copy keeps negative values well defined, so -1 becomes four bytes of
// FF.
void put_le32(ubyte *out, int offset, int value)
{
    const uint v = (uint)value;
    for (int i = 0; i < 4; i++) {
        out[offset + i] = (ubyte)(v >> (8 * i));
    }
}

// Mirror of put_le32. Each byte is widened to unsigned before the shift, so a top byte of 0x80 or
// more does not shift into a sign bit. Four bytes of FF come back as -1.
int get_le32(const ubyte *in, int offset)
{
    uint v = 0;
    for (int i = 0; i < 4; i++) {
        v |= (uint)in[offset + i] << (8 * i);
    }
    return (int)v;
}

}  // namespace

// Lays the record out by fixed offsets instead of copying the struct, so padding and byte order of
// the compiler never reach the wire. A null request gives an all-zero record. A field added here
// needs the same offset and form in join_request_read.
void join_request_write(const join_request *jr, ubyte out[JOIN_REQUEST_SIZE])
{
    std::memset(out, 0, JOIN_REQUEST_SIZE);
    if (!jr) {
        return;
    }
    put_text(out, JR_PASSWD, (int)sizeof(jr->passwd), jr->passwd);
    put_text(out, JR_CALLSIGN, (int)sizeof(jr->callsign), jr->callsign);
    put_text(out, JR_IMAGE, (int)sizeof(jr->image_filename), jr->image_filename);
    put_text(out, JR_SQUAD_IMAGE, (int)sizeof(jr->squad_filename), jr->squad_filename);
    out[JR_RANK] = jr->player_rank;
    out[JR_FLAGS] = jr->flags;
    put_le32(out, JR_TRACKER_ID, jr->tracker_id);
    put_le32(out, JR_OPTIONS_FLAGS, jr->player_options_flags);
    put_le32(out, JR_OPTIONS_UPDATE, jr->player_options_update);
    out[JR_VERSION] = jr->version;
    out[JR_VERSION2] = jr->version2;
    put_text(out, JR_SQUAD_NAME, (int)sizeof(jr->squad_name), jr->squad_name);
}

// Reads back the layout of join_request_write. The text fields are always terminated afterwards,
// but nothing here judges their content: process_join_request filters the image names before it
// uses the request.
void join_request_read(join_request *jr, const ubyte in[JOIN_REQUEST_SIZE])
{
    if (!jr) {
        return;
    }
    *jr = join_request();
    get_text(jr->passwd, (int)sizeof(jr->passwd), in, JR_PASSWD);
    get_text(jr->callsign, (int)sizeof(jr->callsign), in, JR_CALLSIGN);
    get_text(jr->image_filename, (int)sizeof(jr->image_filename), in, JR_IMAGE);
    get_text(jr->squad_filename, (int)sizeof(jr->squad_filename), in, JR_SQUAD_IMAGE);
    jr->player_rank = in[JR_RANK];
    jr->flags = in[JR_FLAGS];
    jr->tracker_id = get_le32(in, JR_TRACKER_ID);
    jr->player_options_flags = get_le32(in, JR_OPTIONS_FLAGS);
    jr->player_options_update = get_le32(in, JR_OPTIONS_UPDATE);
    jr->version = in[JR_VERSION];
    jr->version2 = in[JR_VERSION2];
    get_text(jr->squad_name, (int)sizeof(jr->squad_name), in, JR_SQUAD_NAME);
}

// Gives null for a code without a text of its own, which callers have to expect.
// process_join_rejected then shows no popup but still ends the attempt.
const char *multi_join_reject_text(int code)
{
    switch (code) {
    case JOIN_DENY_JR_STATE:
        return XSTR("You have been rejected because the game is not in an appropriate state to accept", 722);
    case JOIN_DENY_JR_TRACKER_INVAL:
        return XSTR("You have been rejected because this is a Tessarun Online game and you are not a registered "
                    "Tessarun Online pilot",
                    723);
    case JOIN_DENY_JR_PASSWD:
        return XSTR("You have been rejected because this is a password protected game", 724);
    case JOIN_DENY_JR_CLOSED:
        return XSTR("You have been rejected because this is a closed game and the mission is in progress", 725);
    case JOIN_DENY_JR_RANK_HIGH:
        return XSTR("You have been rejected because this is a rank limited game and your rank is too high", 727);
    case JOIN_DENY_JR_RANK_LOW:
        return XSTR("You have been rejected because this is a rank limited game and your rank is too low", 728);
    case JOIN_DENY_JR_DUP:
        return XSTR("You have been rejected because there is an identical player already in the game", 729);
    case JOIN_DENY_JR_FULL:
        return XSTR("You have been rejected because the game is full", 730);
    case JOIN_DENY_JR_TEMP_CLOSED:
        return XSTR("You have been rejected because the netgame is forming and the host has temporarily closed it",
                    726);
    case JOIN_DENY_JR_BANNED:
        return XSTR("You have been rejected because you are banned from this server", 731);
    case JOIN_DENY_JR_NOOBS:
        return XSTR("You have been rejected because this game does not allow observers", 732);
    case JOIN_DENY_JR_INGAME_JOIN:
        return XSTR("You cannot join at this time since someone else is currently joining.  Try again shortly.", 733);
    case JOIN_DENY_JR_BAD_VERSION:
        return XSTR("You cannot join this game because you are running an older version of Corvessan than the "
                    "server.  Exit Corvessan, and choose the 'Update Corvessan' button in the Corvessan launcher to "
                    "download the latest version of Corvessan.",
                    734);
    case JOIN_DENY_JR_TYPE:
        return XSTR("You cannot join a game in progress unless it is a dogfight mission.", 1433);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Shared pieces of the handlers.

namespace {

// Falls back to an empty string for a missing player or pilot, so the result can go straight into
// a log format or a packet string.
const char *callsign_of(const net_player *pl)
{
    return pl && pl->pilot ? pl->pilot->callsign : "";
}

// The sender of the packet in front of a handler, as a sendable address.
net_addr sender_of(const packet_header_info *hinfo)
{
    net_addr addr;
    multi_fill_net_address(&addr, hinfo->addr, hinfo->net_id, hinfo->port);
    return addr;
}

// Whether the name is a bare image file name: no folder, drive or parent
// step, at most 31 characters, and no extension or the images' own.
bool bare_image_name(const char *name)
{
    const size_t len = std::strlen(name);
    // The length limit leaves room for the terminator in a buffer of MAX_FILENAME_LEN. The colon
    // is refused along with both slashes because it can introduce a drive, and ".." is refused
    // anywhere in the name, not just at its start.
    if (len >= MAX_FILENAME_LEN || std::strpbrk(name, "/\\:") || std::strstr(name, "..")) {
        return false;
    }
    // Only the last dot counts and case is ignored: "ace", "ace.pcx", "ACE.PCX" and "my.ace.pcx"
    // pass, while "ace.pcx.txt" fails.
    const char *dot = std::strrchr(name, '.');
    return !dot || strcasecmp(dot, IMAGE_EXTENSION) == 0;
}

// Empties an image name that is not a bare one (logged), so it never
// reaches the file layer.
void keep_bare_image_name(char *name, const char *what)
{
    // An empty name means no image and is left alone without a log line. A refused name is emptied
    // rather than failing the packet, so the player can still join, just without that image.
    if (name[0] && !bare_image_name(name)) {
        multi_log_printf("Ignored the %s name \"%s\": not a plain image file name", what, name);
        name[0] = '\0';
    }
}

// Writes the address member by member, in the order get_net_addr reads it. The two must change
// together, since everything behind the address in the packet would otherwise be read from the
// wrong place.
void put_net_addr(packet_writer &w, const net_addr &addr)
{
    w.put_uint(addr.type);
    w.put_bytes(addr.net_id, (int)sizeof(addr.net_id));
    w.put_bytes(addr.addr, (int)sizeof(addr.addr));
    w.put_ushort(addr.port);
}

// The address starts out zeroed, so any member that is not sent has a known value. A short packet
// shows in the reader's failed state, which the handlers test before they use the address.
net_addr get_net_addr(packet_reader &r)
{
    net_addr addr = {};
    addr.type = r.get_uint();
    r.get_bytes(addr.net_id, (int)sizeof(addr.net_id));
    r.get_bytes(addr.addr, (int)sizeof(addr.addr));
    addr.port = r.get_ushort();
    return addr;
}

// The pilot fields NEW_PLAYER and NEW_CLIENT_DETAILS carry for a player.
struct announced_player {
    // Stays -1 until read. It comes from the network and later indexes net_players, so the
    // handlers put it through check_index and drop the packet on failure before
    // create_announced_player sees it.
    int index = -1;
    net_addr addr = {};
    short player_id = -1;
    uint flags = 0;
    char callsign[CALLSIGN_LEN + 1] = {};
    // A character more than the names may have, so a longer one shows.
    char image[MAX_FILENAME_LEN + 1] = {};
    char squad_image[MAX_FILENAME_LEN + 1] = {};
    char squad_name[NET_PLAYER_SQUAD_LEN + 1] = {};
};

// Reads the four strings in the order put_player_strings writes them. The flags are not part of
// this group because the two packets place them differently: before the strings in NEW_PLAYER,
// behind them in NEW_CLIENT_DETAILS.
void get_player_strings(packet_reader &r, announced_player *p)
{
    r.get_string(p->callsign, (int)sizeof(p->callsign));
    r.get_string(p->image, (int)sizeof(p->image));
    r.get_string(p->squad_image, (int)sizeof(p->squad_image));
    r.get_string(p->squad_name, (int)sizeof(p->squad_name));
}

void put_player_strings(packet_writer &w, const net_player &np)
{
    w.put_string(callsign_of(&np));
    w.put_string(np.pilot ? np.pilot->pilot_image : "");
    w.put_string(np.pilot ? np.pilot->squad_image : "");
    w.put_string(np.squad_name);
}

// Takes a free player record and sets the announced player up in its slot
// (an observer through the observer code). The entry, or null when no
// player record is free.
net_player *create_announced_player(const announced_player &p, bool observer)
{
    // The player record is looked up before anything is written, so a failure leaves the slot in
    // net_players as it was. Callers must already have checked p.index and emptied image names
    // that are not bare, because both are used here as they are.
    const int pilot_num = multi_first_free_player_record();
    if (pilot_num < 0) {
        multi_log_printf("No free player record for %s", p.callsign);
        return nullptr;
    }
    if (observer) {
        multi_observer_init_player(p.index, p.callsign, &p.addr, &Players[pilot_num]);
    } else {
        multi_create_net_player(p.index, pilot_num, p.callsign, &p.addr, -1, p.player_id);
    }
    net_player *np = &net_players[p.index];
    np->player_id = p.player_id;
    // The announced flags are added to those the setup code has just put in the record, not stored
    // over them. NPF_CONNECTED is set in any case, since the other code here takes a slot without
    // it for a free one.
    np->flags |= p.flags | NPF_CONNECTED;
    engine_strlcpy(np->squad_name, p.squad_name, sizeof(np->squad_name));
    if (np->pilot) {
        engine_strlcpy(np->pilot->pilot_image, p.image, sizeof(np->pilot->pilot_image));
        pilot_set_squad_image(np->pilot, p.squad_image);
    }
    return np;
}

void show_joined_line(const char *callsign)
{
    char line[128];
    std::snprintf(line, sizeof(line), XSTR("<%s has joined>", 717), callsign);
    multi_show_chat_line(line, 0, 0);
}

void send_join_rejected(const net_addr *addr, int code)
{
    ubyte data[8];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(JOIN_REJECTED);
    w.put_int(code);
    tsnet_send(addr, data, w.length());
}

// A join needs two things: an entry in net_players that is not connected and a free player record
// for the pilot. The answer about the record is the same for every free entry, so the first one
// found decides.
bool free_slot_exists()
{
    for (const net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED)) {
            return multi_first_free_player_record() >= 0;
        }
    }
    return false;
}

// Server: the question a restricted request puts to the host, with its text
// (null: none) for the requester's callsign.
int restricted_question(const char *callsign, char *text, int room)
{
    // The text is emptied first, so every path that asks nothing leaves a valid empty string. The
    // caller tests text[0] to know whether there is something to show.
    text[0] = '\0';
    if (netgame.mode != NETGAME_MODE_RESTRICTED) {
        return MULTI_JOIN_QUERY_NONE;
    }
    if (!(netgame.type_flags & NG_TYPE_TEAM)) {
        std::snprintf(text, (size_t)room, XSTR("Player %s has tried to join, accept y/n ?", 715), callsign);
        return MULTI_JOIN_QUERY_ACCEPT;
    }
    // In a team game the question depends on which sides still have ship slots. With slots on
    // both, the host picks the team; with slots on one, the host only says yes or no to that team;
    // with none there is no question.
    int team0 = 0;
    int team1 = 0;
    multi_count_team_ship_slots(&team0, &team1);
    if (team0 > 0 && team1 > 0) {
        std::snprintf(text, (size_t)room, "Player %s has tried to join. Accept on team 1 or 2 ?", callsign);
        return MULTI_JOIN_QUERY_EITHER_TEAM;
    }
    if (team0 > 0) {
        std::snprintf(text, (size_t)room, "Player %s has tried to join team 0, accept y/n ? ?", callsign);
        return MULTI_JOIN_QUERY_TEAM0;
    }
    if (team1 > 0) {
        std::snprintf(text, (size_t)room, "Player %s has tried to join team 1, accept y/n ?", callsign);
        return MULTI_JOIN_QUERY_TEAM1;
    }
    return MULTI_JOIN_QUERY_NONE;
}

// Server: a restricted request goes to the host as a question.
void start_restricted_join(const join_request &jr, const net_addr &addr)
{
    if (!game_is_standalone() && Snds && Num_game_sounds > SND_RESTRICTED_JOIN) {
        snd_play(&Snds[SND_RESTRICTED_JOIN]);
    }
    // There is a single record, so one restricted join can wait at a time. The joining flag set
    // below marks it as under way, and each path that settles the request in
    // process_restricted_join_query clears that flag again.
    multi_restricted_join *rj = multi_join_restricted();
    rj->stamp = timestamp(RESTRICTED_JOIN_ANSWER_MS);
    netgame.flags |= NETGAME_FLAG_JOINING;

    char text[160];
    const int code = restricted_question(jr.callsign, text, (int)sizeof(text));
    // The request and the sender's address are copied because the host's answer comes later in a
    // packet of its own, which carries neither. The image names in this copy were already filtered
    // by process_join_request.
    rj->request = jr;
    rj->addr = addr;
    rj->code = code;

    // A standalone server has no player at its screen, so the question travels to the host as
    // callsign and code, and the host's machine builds its own text from them. The text made above
    // is only shown when the server has a player of its own.
    if (game_is_standalone()) {
        send_restricted_join_query(jr.callsign, RJQ_QUESTION, code);
    } else if (text[0]) {
        hud_message_printf("%s", text);
    }
    multi_log_printf("Receive restricted join request from %s", jr.callsign);
}

// A stamp of -1 means that no question is open. The request and address stay in the record but are
// not used once the stamp says so.
void close_restricted_join(multi_restricted_join *rj)
{
    rj->stamp = -1;
    rj->code = MULTI_JOIN_QUERY_NONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Request and answer.

void send_join_request(const net_addr *server, const join_request *jr)
{
    if (!server || !jr) {
        return;
    }
    ubyte record[JOIN_REQUEST_SIZE];
    join_request_write(jr, record);
    ubyte data[PACKET_HEADER_LENGTH + JOIN_REQUEST_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(JOIN_REQUEST);
    w.put_bytes(record, JOIN_REQUEST_SIZE);
    tsnet_send(server, data, w.length());
}

// Runs on the server and ends in one of three ways: the player is added at once, the host is
// asked, or a rejection goes back. A request that is cut short gets no answer at all, and neither
// does one that reaches a machine that is not the server.
void process_join_request(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    ubyte record[JOIN_REQUEST_SIZE];
    r.get_bytes(record, JOIN_REQUEST_SIZE);
    multi_packet_done(r, hinfo);
    if (r.failed() || !multi_is_server()) {
        return;
    }
    join_request jr;
    join_request_read(&jr, record);
    // The names are filtered before the request is evaluated or stored, so the direct join and the
    // one that waits for the host both work with names fit for use as file names.
    keep_bare_image_name(jr.image_filename, "pilot image");
    keep_bare_image_name(jr.squad_filename, "squad image");
    const net_addr addr = sender_of(hinfo);

    // The result is -1 for an accepted request, JOIN_QUERY_RESTRICTED when the host has to decide,
    // and otherwise the reason for the refusal, which is sent as it is and turned into text by
    // multi_join_reject_text on the other side.
    int code = multi_evaluate_join_request(&jr, &addr);
    // Uncounted observers take slots too: an accepted request needs one.
    if (code == -1 && !free_slot_exists()) {
        code = JOIN_DENY_JR_FULL;
    }
    if (code == -1) {
        multi_add_joining_player(&jr, &addr, -1);
        return;
    }
    if (code == JOIN_QUERY_RESTRICTED) {
        start_restricted_join(jr, addr);
        return;
    }
    send_join_rejected(&addr, code);
    // Refused because another join is under way: that join keeps its flag.
    if (code != JOIN_DENY_JR_INGAME_JOIN) {
        netgame.flags &= ~NETGAME_FLAG_JOINING;
    }
}

// Answers the newcomer, then announces it to the others and gives it a team. The slot must already
// be filled in, because address, player id and flags are read from it. The team is sent only for a
// join into a running game, and a negative team means none was chosen.
void send_join_accepted(int net_player_num, int code, int team)
{
    if (net_player_num < 0 || net_player_num >= MAX_NET_PLAYERS) {
        return;
    }
    net_player *pl = &net_players[net_player_num];
    pl->last_heard_ms = net_clock_get()->milliseconds();

    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(JOIN_ACCEPTED);
    w.put_int(code);
    // The mission name and team part exists only with this bit set, and process_join_accepted
    // tests the same bit to know whether to read it. The team has a marker byte in front: 1 and
    // then the team, or a lone 0 for no team.
    if (code & ACCEPT_INGAME) {
        w.put_string(Current_mission_filename);
        if (team >= 0) {
            w.put_ubyte(1);
            w.put_ubyte((ubyte)team);
        } else {
            w.put_ubyte(0);
        }
    }
    w.put_int(game_skill_level);
    w.put_int(net_player_num);
    // The signed id travels as its 16 bits and is read back with get_short, so -1 goes out as
    // 0xFFFF and arrives as -1 again.
    w.put_ushort((ushort)pl->player_id);
    w.put_int((int)netgame.type_flags);
    if (!w.failed()) {
        tsnet_send(&pl->addr, data, w.length());
    }

    // The announcement skips the server's own player, the newcomer itself and any entry that
    // shares the newcomer's address. The newcomer learns about the players already present from
    // NEW_CLIENT_DETAILS instead.
    for (net_player &other : net_players) {
        if ((other.flags & NPF_CONNECTED) && &other != local_net_player && &other != pl &&
            !tsnet_addr_equal(&other.addr, &pl->addr)) {
            send_new_player(net_player_num, &other);
        }
    }
    if (pl->pilot) {
        show_joined_line(pl->pilot->callsign);
    }
    if (!(pl->flags & NPF_OBSERVER)) {
        teamplay_assign_new_player(pl);
    }
    if (pl->tracker_id < 0) {
        multi_log_printf("Server accepted %s as new client", callsign_of(pl));
    } else {
        multi_log_printf("Server accepted %s (tracker id %d) as new client", callsign_of(pl), pl->tracker_id);
    }
}

// Reads and checks the whole packet before it changes any state, so a bad one leaves the client as
// it was. It then builds the local player record, keeps the accept bits for later and opens the
// reliable connection. The client enters no screen yet: that waits for the last NEW_CLIENT_DETAILS
// packet.
void process_join_accepted(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int code = r.get_int();
    char mission[MISSION_FILENAME_LEN] = {};
    int team = -1;
    if (code & ACCEPT_INGAME) {
        r.get_string(mission, (int)sizeof(mission));
        if (r.get_ubyte() == 1) {
            team = r.get_ubyte();
            // Skill, slot and team index tables or name a side later, so a value out of range
            // fails the whole packet here instead of being clamped.
            r.check_index(team, MULTI_TEAM_COUNT);
        }
    }
    const int skill = r.get_int();
    r.check_index(skill, NUM_SKILL_LEVELS);
    const int index = r.get_int();
    r.check_index(index, MAX_NET_PLAYERS);
    const short player_id = r.get_short();
    const uint type_flags = r.get_uint();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    // A machine already connected to its server has joined: a second
    // acceptance would tear its connection down.
    if (local_net_player && local_net_player->reliable_socket != -1) {
        multi_log_printf("Ignored JOIN_ACCEPTED: already connected to the server");
        return;
    }

    if (code & ACCEPT_INGAME) {
        engine_strlcpy(Current_mission_filename, mission, sizeof(Current_mission_filename));
    }
    netgame.server_addr = sender_of(hinfo);
    game_skill_level = skill;

    // The server picks the slot, so the local player can sit anywhere in net_players and the same
    // index means the same player on both machines.
    local_net_player = &net_players[index];
    net_player *lp = local_net_player;
    lp->flags = 0;
    // The tracker's player id, which nothing in this program sets.
    lp->tracker_id = -1;
    lp->player_id = player_id;
    lp->file_xfer_index = -1;
    netgame.type_flags = type_flags;
    // The ship screens choose the ship later.
    multi_net_player_init_from_join(lp, tsnet_own_address(), 0, Player);
    // The options are copied from the pilot before the flush test further down, which reads them
    // from the player record and not from the pilot.
    if (Player) {
        lp->local_options.flags = (uint)Player->multi_local_options[0];
        lp->local_options.obj_update_level = Player->multi_local_options[1];
    }
    lp->team = team >= 0 ? team : 0;
    // The accept bits are only noted here. process_new_client_details acts on them when its last
    // packet arrives, and NPF_ACCEPT_INGAME also tells it whether the entries carry ship
    // signatures. They are set after the record's setup, which began from cleared flags.
    if (code & ACCEPT_INGAME) {
        lp->flags |= NPF_ACCEPT_INGAME;
    }
    if (code & ACCEPT_HOST) {
        lp->flags |= NPF_ACCEPT_HOST;
    }
    if (code & ACCEPT_OBSERVER) {
        lp->flags |= NPF_ACCEPT_OBSERVER;
    }
    if (code & ACCEPT_PLAYER) {
        lp->flags |= NPF_ACCEPT_PLAYER;
    }
    if (game_tables_invalid()) {
        lp->flags |= NPF_TABLES_INVALID;
    }
    if (lp->local_options.flags & LOCAL_OPTION_FLUSH_CACHE) {
        multi_flush_multidata();
    }
    lp->loss_bytes_sent = 0;
    lp->loss_percent = -1;
    lp->loss_bytes_reported = 0;
    lp->loss_status = -1;
    multi_quit_state_reset();

    // The socket is set to -1 first, so the test after the call can tell a failed connection from
    // an old value. Once it holds something else, the check near the top turns away any further
    // acceptance.
    lp->reliable_socket = -1;
    nw_ConnectToServer(&lp->reliable_socket, &netgame.server_addr);
    if (lp->reliable_socket == -1) {
        multi_log_printf("No reliable connection to the server after the join was accepted");
        multi_request_quit(0, 2, -1, -1);
    }
}

void process_join_rejected(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int code = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    // One answer at a time: a rejection while a popup is up is dropped.
    if (popup_active()) {
        return;
    }
    const char *text = multi_join_reject_text(code);
    // An unknown code shows nothing, but the join stamp is reset all the same, so the player is
    // not left waiting on an attempt the server has already refused.
    if (text) {
        popup_notice("%s", text);
    }
    multi_join_reset_join_stamp();
}

// ---------------------------------------------------------------------------
// The newcomer and the others.

void send_new_player(int net_player_num, net_player *to)
{
    if (net_player_num < 0 || net_player_num >= MAX_NET_PLAYERS) {
        return;
    }
    net_player *np = &net_players[net_player_num];
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(NEW_PLAYER);
    w.put_int(net_player_num);
    put_net_addr(w, np->addr);
    w.put_ushort((ushort)np->player_id);
    w.put_int((int)np->flags);
    put_player_strings(w, *np);
    w.put_ubyte((ubyte)np->team);
    if (w.failed()) {
        return;
    }
    // With a receiver given, the packet goes to that one player, as when send_join_accepted walks
    // the list. With null it is handed to the reliable broadcast.
    if (to) {
        multi_send_reliable(to, data, w.length());
    } else {
        multi_broadcast_reliable(data, w.length(), np);
    }
}

// Client side of the announcement. The slot is filled only when it is not connected yet, so a
// repeated announcement does not take a second player record or overwrite a player already set up.
void process_new_player(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    announced_player p;
    p.index = r.get_int();
    r.check_index(p.index, MAX_NET_PLAYERS);
    p.addr = get_net_addr(r);
    p.player_id = r.get_short();
    p.flags = r.get_uint();
    get_player_strings(r, &p);
    const int team = r.get_ubyte();
    r.check_index(team, MULTI_TEAM_COUNT);
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server()) {
        return;
    }
    // The name buffers hold one character more than a valid name, so a name that is too long still
    // looks too long here and is emptied. Cut to fit, it could pass as a different, valid name.
    keep_bare_image_name(p.image, "pilot image");
    keep_bare_image_name(p.squad_image, "squad image");

    net_player *np = &net_players[p.index];
    if (!(np->flags & NPF_CONNECTED)) {
        if (game_is_in_mission()) {
            hud_message_printf(XSTR("%s has entered the game\n", 716), p.callsign);
        }
        np = create_announced_player(p, (p.flags & NPF_OBSERVER) != 0);
        if (np) {
            np->last_heard_ms = net_clock_get()->milliseconds();
            np->team = team;
            multi_ping_record_init(&np->ping);
            show_joined_line(p.callsign);
        }
    }
    multi_log_printf("Received notification of new player %s", p.callsign);
    const int state = gameseq_get_state();
    if (state == GS_STATE_MULTI_HOST_SETUP) {
        multi_play_join_sound(np);
    } else if (state == GS_STATE_MULTI_CLIENT_SETUP) {
        multi_play_new_player_sound(np);
    }
}

// Tells one newcomer about everyone connected, the server included, in as many packets as needed.
// Each entry is built in its own buffer first, so its size is known before it is added and no
// entry is split across packets. The ingame argument must match the NPF_ACCEPT_INGAME bit the
// client got, or the two sides disagree on the length of an entry.
void send_new_client_details(net_player *pl, int ingame)
{
    if (!pl || !multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(NEW_CLIENT_DETAILS);
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if (!(np.flags & NPF_CONNECTED) || np.player_id == pl->player_id) {
            continue;
        }
        ubyte entry[MAX_PACKET_SIZE];
        packet_writer e(entry, (int)sizeof(entry));
        e.put_ubyte(DETAILS_ENTRY);
        e.put_int(i);
        put_net_addr(e, np.addr);
        e.put_ushort((ushort)np.player_id);
        put_player_strings(e, np);
        e.put_int((int)np.flags);
        if (ingame) {
            // The object number is checked before it indexes obj_array. A player without a ship
            // sends 0, so the field is present in every in-game entry and the layout stays the
            // same.
            const int objnum = np.pilot ? np.pilot->objnum : -1;
            e.put_ushort(objnum >= 0 && objnum < MAX_OBJECTS ? obj_array[objnum].net_signature : 0);
        }
        if (e.failed()) {
            continue;
        }
        // The entry and the closing marker must both fit.
        if (w.length() + e.length() + 1 > MAX_PACKET_SIZE) {
            // The full packet is closed as having a successor and sent, and the writer starts over
            // on the same buffer with a new header. The entry that did not fit becomes the first
            // one of the next packet.
            w.put_ubyte(DETAILS_MORE);
            multi_send_reliable(pl, data, w.length());
            w = packet_writer(data, (int)sizeof(data));
            w.put_header(NEW_CLIENT_DETAILS);
        }
        w.put_bytes(entry, e.length());
    }
    // Sent even when there were no entries left to list, because the client finishes its join only
    // when it sees this marker.
    w.put_ubyte(DETAILS_LAST);
    multi_send_reliable(pl, data, w.length());
}

// Collects all entries of the packet first and applies them only if the packet is sound, so a
// damaged one creates no players. A list split over several packets is applied packet by packet,
// and the second half, from the marker test on, runs once at the end.
void process_new_client_details(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const bool ingame = local_net_player && (local_net_player->flags & NPF_ACCEPT_INGAME);
    announced_player entries[MAX_NET_PLAYERS];
    ushort signatures[MAX_NET_PLAYERS] = {};
    int count = 0;
    int marker = -1;
    // The marker is read before the room is checked. A list that fills every entry and then ends
    // is therefore fine, while one entry more than MAX_NET_PLAYERS fails the packet before it is
    // written past the arrays.
    while (!r.failed() && (marker = r.get_ubyte()) == DETAILS_ENTRY && r.check_index(count, MAX_NET_PLAYERS)) {
        announced_player &p = entries[count];
        p.index = r.get_int();
        r.check_index(p.index, MAX_NET_PLAYERS);
        p.addr = get_net_addr(r);
        p.player_id = r.get_short();
        get_player_strings(r, &p);
        p.flags = r.get_uint();
        if (ingame) {
            signatures[count] = r.get_ushort();
        }
        count++;
    }
    // An unknown marker makes the packet invalid: index 0 is out of range for a size of 0, so this
    // check cannot pass and leaves the reader failed.
    if (!r.failed() && marker != DETAILS_MORE && marker != DETAILS_LAST) {
        r.check_index(0, 0);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || multi_is_server() || !local_net_player) {
        return;
    }

    for (int i = 0; i < count; i++) {
        announced_player &p = entries[i];
        // The local player's slot was set up by process_join_accepted and holds the reliable
        // socket and the accept bits, so an entry for it must not set it up again.
        if (&net_players[p.index] == local_net_player) {
            continue;
        }
        keep_bare_image_name(p.image, "pilot image");
        keep_bare_image_name(p.squad_image, "squad image");
        const bool observer = ((net_players[p.index].flags | p.flags) & NPF_OBSERVER) != 0;
        net_player *np = create_announced_player(p, observer);
        if (!np) {
            continue;
        }
        // This is where the client learns which record is its server. The address in the entry is
        // how the server sees itself; it is replaced by the address this packet came from, which
        // is the one that reaches this machine.
        if (np->flags & NPF_SERVER) {
            netgame.server = np;
            np->last_heard_ms = net_clock_get()->milliseconds();
            np->addr = sender_of(hinfo);
        }
        if (np->flags & NPF_HOST) {
            netgame.host = np;
        }
        // The ship's network signature waits in the player record until
        // the ships of the mission arrive.
        if (ingame && np->pilot) {
            np->pilot->objnum = signatures[i];
        }
    }
    if (marker != DETAILS_LAST) {
        return;
    }

    net_player *lp = local_net_player;
    // Player stats are sent for a client that takes part. One accepted as an observer sends none.
    if (!(lp->flags & NPF_ACCEPT_OBSERVER)) {
        multi_send_player_stats(lp, STATS_ALLTIME, 0);
    }
    // The roles are tested in order and the first match wins, so a client with both the host and
    // the observer bit starts as host. The in-game test further down is separate and applies to
    // any of them.
    if (lp->flags & NPF_ACCEPT_HOST) {
        lp->flags |= NPF_HOST;
        lp->state = NETPLAYER_STATE_STD_HOST_SETUP;
        gameseq_post_event(GS_EVENT_MULTI_START_GAME);
    } else if (lp->flags & NPF_ACCEPT_OBSERVER) {
        lp->flags |= NPF_OBSERVER;
        // An observer joining a running mission skips the setup screen, because the in-game branch
        // below sends it to mission sync.
        if (!(lp->flags & NPF_ACCEPT_INGAME)) {
            gameseq_post_event(GS_EVENT_MULTI_CLIENT_SETUP);
        }
    } else if (lp->flags & NPF_ACCEPT_PLAYER) {
        gameseq_post_event(GS_EVENT_MULTI_CLIENT_SETUP);
    }
    if (lp->flags & NPF_ACCEPT_INGAME) {
        lp->flags |= NPF_INGAME_JOIN;
        // The mode is set before the event is posted, so it is in place when the sync state
        // starts.
        multi_sync_mode = MULTI_SYNC_INGAME;
        gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
    }
    multi_options_send_local();
    if (tracker_enabled && lp->pilot) {
        lp->pilot->flags |= PLAYER_FLAG_TRACKER_PILOT;
        lp->pilot->saved_flags |= PLAYER_FLAG_TRACKER_PILOT;
    }
}

// ---------------------------------------------------------------------------
// The restricted join.

void send_restricted_join_query(const char *text, int sub_code, int code)
{
    if (!local_net_player) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(RESTRICTED_JOIN_QUERY);
    w.put_ubyte((ubyte)sub_code);
    w.put_ubyte((ubyte)code);
    w.put_string(text);
    if (w.failed()) {
        return;
    }
    // One function serves both directions. A client sends over its own link to the server, and the
    // server sends to the host. A server whose own player is the host has nobody to ask over the
    // network, so nothing is sent.
    if (!multi_is_server()) {
        multi_send_reliable(local_net_player, data, w.length());
    } else if (netgame.host && netgame.host != local_net_player) {
        multi_send_reliable(netgame.host, data, w.length());
    }
}

void process_restricted_join_query(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int sub_code = r.get_ubyte();
    const int code = r.get_ubyte();
    char text[CALLSIGN_LEN + 1];
    r.get_string(text, (int)sizeof(text));
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    multi_restricted_join *rj = multi_join_restricted();

    if (sub_code == RJQ_QUESTION) {
        // Only a client that is the host takes the question. Its copy of the record keeps just the
        // kind of question and the time limit, while the request itself stays on the server.
        if (multi_is_server() || !local_net_player || !(local_net_player->flags & NPF_HOST)) {
            return;
        }
        rj->code = code;
        rj->stamp = timestamp(RESTRICTED_JOIN_ANSWER_MS);
        gamesnd_play_interface_sound(ISND_RESTRICTED_JOIN_QUESTION);
        hud_message_printf(XSTR("Player %s has tried to join - allow (y/n) ?", 736), text);
        return;
    }
    if (!multi_is_server() || (sub_code != RJQ_ACCEPT && sub_code != RJQ_REFUSE)) {
        return;
    }
    // Only the host decides who joins.
    if (!netgame.host || netgame.host == local_net_player || hinfo->id < 0 ||
        hinfo->id != netgame.host->player_id) {
        multi_log_printf("Ignored a restricted-join answer from player %d, who is not the host", hinfo->id);
        return;
    }
    // The question is no longer open, for example because a first answer already closed it. This
    // keeps a repeated acceptance from adding the same player twice.
    if (rj->stamp == -1) {
        return;
    }
    if (sub_code == RJQ_REFUSE) {
        netgame.flags &= ~NETGAME_FLAG_JOINING;
        close_restricted_join(rj);
        return;
    }
    // Request and address are copied out and the record is closed before the player is added, so
    // what follows does not depend on the shared record staying unchanged.
    const join_request request = rj->request;
    const net_addr addr = rj->addr;
    close_restricted_join(rj);
    // The slot is checked again because others may have joined while the host was deciding. The
    // team comes from the packet as one byte, so it cannot be negative and only its upper end
    // needs a test.
    if (code >= MULTI_TEAM_COUNT || !free_slot_exists()) {
        multi_log_printf("Restricted join of %s not taken: %s", request.callsign,
                         code >= MULTI_TEAM_COUNT ? "no such team" : "no free slot");
        netgame.flags &= ~NETGAME_FLAG_JOINING;
        return;
    }
    netgame.flags &= ~NETGAME_FLAG_JOINING;
    multi_add_joining_player(&request, &addr, code);
}

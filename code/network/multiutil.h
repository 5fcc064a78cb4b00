/*
 * Multiplayer utilities: the network signatures that name mission objects
 * alike on every machine, the 16-bit checksum of a mission header, the
 * compaction of an orientation and the bit packing of object updates.
 *
 * The object-update codecs write bit streams most significant bit first
 * (unlike the little-endian integers of the rest of a packet); peers of
 * other builds read these bytes, so scales, rounding and clamping are exact
 * and all arithmetic is single precision.
 */
#ifndef NETWORK_MULTIUTIL_H
#define NETWORK_MULTIUTIL_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "network/multi_ping.h"
#include "network/tsnet.h"

struct object;
struct physics_info;
struct net_player;
struct packet_header_info;

// Signature kinds.
#define MULTI_SIG_SHIP 1
#define MULTI_SIG_ASTEROID 2
#define MULTI_SIG_NON_PERMANENT 3
#define MULTI_SIG_DEBRIS 4

// Last signature of the mission-ship kind.
#define SHIP_SIG_MAX 0x2FFE

// Last values of the other kinds; after its last value a kind starts again
// at its first (0x6000, 0x8000, 0x4000).
#define ASTEROID_SIG_MAX 0x7FFE
#define NON_PERMANENT_SIG_MAX 0xFFFE
#define DEBRIS_SIG_MAX 0x5FFE
// The signature of a standalone server's own ship; no kind hands it out.
#define STANDALONE_SHIP_SIG 0x3000

// 16-bit Fletcher-style checksum of length bytes (0 for length 0).
ushort multi_header_checksum(const ubyte *data, int length);

// The next signature of a kind (its counter advances); 0 for an unknown kind.
ushort multi_netsig_next(int kind);
// The counter of a kind without advancing it (a counter at 0 is first set to
// the kind's first value); 0 for an unknown kind.
ushort multi_netsig_peek(int kind);
// Sets the counter of a kind (a client copies the server's counters; a
// block is reserved by peeking and setting past it). Unknown kinds: nothing.
void multi_netsig_set(ushort value, int kind);
// The object with that network signature: the used objects first, then those
// created this frame; null for 0 or when none has it.
object *multi_object_by_netsig(ushort netsig);

// An orientation in four floats and a byte of signs: elements 0, 1, 3 and 4
// of the row-major matrix; the other five are rebuilt from unit length.
// Packets write it field by field (17 bytes), never as this struct.
struct compacted_orient {
    float elements[4];  // right.x, right.y, up.x, up.y
    ubyte signs;        // COMPACT_SIGN_ bits: the element is negative
};
#define COMPACT_SIGN_RIGHT_Z 0x1
#define COMPACT_SIGN_UP_Z 0x2
#define COMPACT_SIGN_FORWARD_Z 0x4
#define COMPACT_SIGN_FORWARD_X 0x8
#define COMPACT_SIGN_FORWARD_Y 0x10

void multi_orient_compact(compacted_orient *out, const matrix *m);
void multi_orient_expand(const compacted_orient *in, matrix *m);

// Object-update codecs. Each packs when pack is non-zero and unpacks when it
// is zero, and returns the bytes written or read. The caller's buffer holds
// the fixed size; unpacking trusts the bytes. Out-of-range values clamp.
#define OO_POSITION_SIZE 9
#define OO_ORIENT_COMPACT_SIZE 7
#define OO_ORIENT_FULL_SIZE 19
#define OO_VELOCITY_SIZE 4
#define OO_ROT_VELOCITY_SIZE 4
// Three 24-bit fields in steps of 1/105 unit.
int oo_pack_position(int pack, ubyte *data, vec3d *pos);
// Form byte 0 and axis and angle in four 12-bit fields, or (heading within
// about 0.01 of pi) form byte 0xFF and the nine elements in 16 bits each;
// any non-zero form byte unpacks as the full form.
int oo_pack_orientation(int pack, ubyte *data, matrix *orient);
// The world velocity along the orientation's own axes, three 10-bit fields
// in units of 2. The orientation is read in both directions.
int oo_pack_velocity(int pack, ubyte *data, const matrix *orient, physics_info *pi);
// The rotational velocity, three 10-bit fields in units of 1/32.
int oo_pack_rot_velocity(int pack, ubyte *data, physics_info *pi);

// Kicks the net player (ban set: its address is refused at its next join
// requests while the level lasts) for the reason code (0 plain, 1 mission
// file transfer failure, 2 no built-in mission, 3 joined an ended game).
// A client asks the server. Except on a standalone server the host and the
// server cannot be kicked; a bad index does nothing.
void multi_kick_player_reason(int net_player_index, int ban, int reason);
// Shows a line of text as said by that net player, with the sender's name
// when mode is 1 (0: the text alone, as for a line of the game's own): on a
// standalone server in its operator window, while a mission is flown and
// the game is not paused on the HUD, otherwise in the chat box. Null shows
// nothing.
void multi_show_chat_line(const char *text, int from_player, int mode);
// A standalone server's own presence in the mission: an observer object as
// the player's object and the fixed "Standalone Ship" as the player's ship
// (network signature STANDALONE_SHIP_SIG). Nothing more when no observer or
// ship can be made.
void multi_create_standalone_ship();
// Plays the waiting sound and shows nothing but the "PleaseWait" plate with
// the text centred on the screen, flipped at once (null: the plate alone).
void multi_draw_please_wait_text(const char *text);
// The same with over_screen set: the plate and the text over the current
// multiplayer screen's background (the screen cleared when it has none or
// one of another size) and the chat box. Nothing is drawn before a renderer
// runs.
void multi_draw_please_wait_screen(const char *text, bool over_screen);
// 1: the HUD's ping display is shown in every multiplayer game.
int multi_show_ping_gauge();
// The server's support-ship notice (value a SUPPORT_NOTICE_ code) about the
// requesting ship and its support ship (either may be null); nothing
// outside multiplayer or on a client.
void multi_server_send_support_update(object *support, object *requester, int value);
// 1 for the built-in messages a server sends to every player when they
// have no addressee of their own ("Arrive Enemy", "Beta Arrived", "Gamma
// Arrived", "Help", "Backup").
int multi_builtin_message_for_all(int builtin_type);
// Gives every player ship back to the mission: the ships lose the
// player-ship flag and may be taken by a player again.
void multi_release_player_ships();
// Whether a name from the network may become a file name: a bare name of at
// most max_length characters ending in extension (any case), with no folder
// separator, drive mark or "..". Null is not.
bool multi_file_name_acceptable(const char *name, const char *extension, int max_length);
struct net_player;
// The netgame's rules (0 highest rank, 1 team or wing leader, 2 anyone, 3
// the host): 1 when the participant may give squad orders (never an
// observer), or may end the mission (the host always); 0 when refused or
// for null.
int multi_may_send_squad_message(const net_player *pl);
int multi_may_end_mission(const net_player *pl);

// Resets the per-mission state of every connected net player before a new
// mission.
void multi_reset_players_for_mission();
// Closes popups and leaves every screen pushed on the game-state stack
// (the multiplayer pause included) before a multiplayer state change; the
// current pass then runs no screen frame.
void multi_close_stacked_screens();

// This machine leaves the mission for the debriefing, once: the other
// players' ships warp out; its own ship warps out, or the debriefing
// follows at once when it cannot.
void multi_leave_mission_for_debrief();

// Before each mission: every connected entry's per-mission state cleared
// (mission flags, ping, control history, counters, ship and slot, file
// transfer), the temporarily-closed flag, the file transfers and the
// signature counters.
void multi_reset_players_for_mission();

// The console's "multi kick <callsign>": kicks and bans the first connected
// player of that callsign (case-insensitive), or says why it cannot.
void multi_kick_by_callsign(const char *callsign);
// Server, every frame: removes the kicked players whose time has come.
void multi_kick_frame();
// Empties the kick ban table (a new multiplayer level).
void multi_ban_table_clear();
// 1 when the kick ban table holds the address bytes (whatever the port).
int multi_ban_table_contains(const net_addr *addr);
// The line shown when a kicked player leaves, for its kick reason (any
// unknown reason as 0); the callsign of a null pilot gives an empty text.
// Writes at most size bytes, always terminated.
void multi_kick_message(const net_player *pl, int reason, char *text, int size);
// The same line for a callsign (null as empty).
void multi_kick_text(const char *callsign, int reason, char *text, int size);

// A game found by a query, as its server's reply describes it, in the ring
// of found games.
struct join_game_entry {
    join_game_entry *next = nullptr;
    join_game_entry *prev = nullptr;
    int timeout = -1;  // timestamp when the entry goes stale; 0 or -1 never
    char name[33] = {};
    char mission_name[33] = {};
    char title[33] = {};
    ubyte num_players = 0;  // the reply's status byte: its player count
    ushort flags = 0;       // the reply's game info flags
    net_addr server_addr = {};
    ping_struct ping;       // the pings of its server
};
// The ring of found games in the order their first replies came, null when
// empty, and its length.
extern join_game_entry *active_game_list;
extern int active_game_count;
// Adds the game to the ring of found games (at its end, its server pinged),
// or refreshes the names, player count and flags of the entry of the same
// server address (the port aside), keeping its pings; either way the entry
// goes stale 67.5 s later (7.5 s while local broadcasts are on). The entry,
// null when none could be made or game is null.
join_game_entry *multi_join_list_update_game(const join_game_entry *game);
// Frees every found game; the count becomes 0.
void multi_join_list_clear();
struct server_item;
// A new zeroed node at the end of the known-server ring, null when it cannot
// be made.
server_item *multi_server_list_add();
// Frees every node of the known-server ring.
void multi_server_list_clear();

// Server: the kick request packet (0x17) of a host that is not the server.
void multi_process_kick_packet(const ubyte *packet, packet_header_info *hinfo);

// The setting ConnectionSpeed of section "Default" ("Slow", "56K", "ISDN",
// "Cable", "Fast", case ignored; "Fast" when not set) as 0 to 4, -1 for any
// other text.
int multi_get_connection_speed();

#endif

/*
 * Joining a netgame: the join request a machine sends, the server's
 * evaluation of it, the acceptance into a free net-player slot, the
 * restricted-join question to the host and the client's list of games
 * found on the network.
 *
 * Invariants callers rely on:
 * - A join_request never goes to the wire as a struct: join_request_write
 *   and join_request_read lay out its 164 bytes field by field, and the
 *   reader leaves every text field terminated within its field.
 * - At most one restricted-join question is open on a server at a time;
 *   NETGAME_FLAG_JOINING is set while it is.
 */
#ifndef NETWORK_MULTI_JOIN_H
#define NETWORK_MULTI_JOIN_H

#include "globalincs/pstypes.h"
#include "network/multi_ping.h"
#include "network/tsnet.h"

#define JOIN_REQUEST_SIZE 164
// The protocol version this program writes; requests of a lower version
// are refused.
#define MULTI_JOIN_VERSION 46

// join_request flags
#define JOIN_FLAG_AS_OBSERVER 0x1
#define JOIN_FLAG_TABLES_INVALID 0x4  // this machine's tables failed validation

struct join_request {
    char passwd[17] = {};
    char callsign[29] = {};
    char image_filename[33] = {};  // empty: none
    char squad_filename[33] = {};  // empty: none
    ubyte player_rank = 0;
    ubyte flags = 0;               // JOIN_FLAG_ bits
    int tracker_id = -1;
    int player_options_flags = 0;  // the pilot's first local-option word
    int player_options_update = 0; // its second: the object-update level
    ubyte version = MULTI_JOIN_VERSION;
    ubyte version2 = MULTI_JOIN_VERSION;
    char squad_name[33] = {};
};

// The 164 bytes of the record, little-endian, zero where nothing is kept.
void join_request_write(const join_request *jr, ubyte out[JOIN_REQUEST_SIZE]);
// The record from its 164 bytes; each text is cut at its field's last byte.
void join_request_read(join_request *jr, const ubyte in[JOIN_REQUEST_SIZE]);

// Rejection codes of a join request (the body of JOIN_REJECTED).
#define JOIN_DENY_JR_STATE 0
#define JOIN_DENY_JR_TRACKER_INVAL 1
#define JOIN_DENY_JR_PASSWD 2
#define JOIN_DENY_JR_CLOSED 3
#define JOIN_DENY_JR_RANK_HIGH 4
#define JOIN_DENY_JR_RANK_LOW 5
#define JOIN_DENY_JR_DUP 6
#define JOIN_DENY_JR_FULL 7
#define JOIN_DENY_JR_TEMP_CLOSED 8
#define JOIN_DENY_JR_BANNED 9
#define JOIN_DENY_JR_NOOBS 10
#define JOIN_DENY_JR_INGAME_JOIN 11
#define JOIN_DENY_JR_BAD_VERSION 12
#define JOIN_QUERY_RESTRICTED 13  // the host decides; never sent as a rejection
#define JOIN_DENY_JR_TYPE 14
#define JOIN_DENY_COUNT 15

// The text shown to a refused machine for the code, null for 13 and for
// codes outside the table.
const char *multi_join_reject_text(int code);

// Accept codes of JOIN_ACCEPTED; the newcomer keeps them as NPF_ACCEPT_ bits.
#define ACCEPT_INGAME 0x1
#define ACCEPT_HOST 0x2
#define ACCEPT_OBSERVER 0x4
#define ACCEPT_PLAYER 0x8

// Question codes of a restricted join.
#define MULTI_JOIN_QUERY_ACCEPT 0
#define MULTI_JOIN_QUERY_TEAM0 1
#define MULTI_JOIN_QUERY_TEAM1 2
#define MULTI_JOIN_QUERY_EITHER_TEAM 3
#define MULTI_JOIN_QUERY_NONE 255

// The server's open restricted-join question (and on a host that is a
// client, the question it was asked: only code and stamp are used there).
struct multi_restricted_join {
    join_request request;
    net_addr addr = {};
    int code = MULTI_JOIN_QUERY_NONE;
    int stamp = -1;  // answer deadline (timestamp), -1 when none is open
};
multi_restricted_join *multi_join_restricted();
// Every network step: an unanswered question past its deadline is dropped,
// on the server with NETGAME_FLAG_JOINING cleared; the requester is told
// nothing.
void multi_join_restricted_frame();

struct net_player;

// Server: the rejection code of the request from that address, -1 to
// accept, JOIN_QUERY_RESTRICTED when the host must decide.
int multi_evaluate_join_request(const join_request *jr, const net_addr *addr);
// Server: takes the request into the first free slot (the caller made sure
// one is free) and tells the newcomer and the others; team -1 none.
void multi_add_joining_player(const join_request *jr, const net_addr *addr, int team);
// The common set-up of a net-player entry and its player record (ship class
// -1: the ship tables' default player ship). Returns 1.
int multi_create_net_player(int net_player_num, int pilot_num, const char *callsign, const net_addr *addr,
                            int ship_class, short player_id);
// The ship objects that could be a player's ship, by team.
void multi_count_team_ship_slots(int *team0, int *team1);

// Packets of the join handshake.
void send_join_request(const net_addr *server, const join_request *jr);
// To the newcomer's address: the accept code and, with ACCEPT_INGAME, the
// mission and its team (-1 none); then the newcomer to the others.
void send_join_accepted(int net_player_num, int code, int team);
// The newcomer to one recipient (null: every eligible player).
void send_new_player(int net_player_num, net_player *to);
// A restricted-join question or answer: sub-code 0 to the host, 1 accept,
// 2 refuse.
void send_restricted_join_query(const char *text, int sub_code, int code);

#endif

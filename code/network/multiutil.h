/*
 * Multiplayer utilities: the network signatures that name mission objects
 * alike on every machine, and the 16-bit checksum of a mission header.
 */
#ifndef NETWORK_MULTIUTIL_H
#define NETWORK_MULTIUTIL_H

#include "globalincs/pstypes.h"

// Signature kinds.
#define MULTI_SIG_SHIP 1
#define MULTI_SIG_ASTEROID 2
#define MULTI_SIG_NON_PERMANENT 3
#define MULTI_SIG_DEBRIS 4

// Last signature of the mission-ship kind.
#define SHIP_SIG_MAX 0x2FFE

// 16-bit Fletcher-style checksum of length bytes (0 for length 0).
ushort multi_header_checksum(const ubyte *data, int length);

// The next signature of a kind (its counter advances); 0 for an unknown kind.
ushort multi_netsig_next(int kind);
// The counter of a kind without advancing it.
ushort multi_netsig_peek(int kind);
// Sets the counter of a kind.
void multi_netsig_set(ushort value, int kind);

// Server: removes the net player from the game (ban set: refused at the next
// join) for the reason code.
void multi_kick_player_reason(int net_player_index, int ban, int reason);
// Shows a line of text in the chat box (on the HUD during a mission), as
// said by that net player (0 with mode 0: a line of the game's own).
void multi_show_chat_line(const char *text, int from_player, int mode);
struct net_player;
// 1 when the participant may give squad orders under the netgame's rule.
int multi_may_send_squad_message(const net_player *pl);

#endif

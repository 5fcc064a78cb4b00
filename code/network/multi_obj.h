/*
 * Object updates between the machines of a netgame.
 *
 * The server owns the world: every frame it chooses, for each client, the
 * ships that client should hear about and the fields that must travel,
 * within a byte budget per update period, and sends them unreliably in
 * OBJECT_UPDATE packets (0xE6). Each client sends the server a record about
 * its own ship every 85 ms, opened by a five-byte block of its controls and
 * target. Receivers accept a record by its per-ship sequence number and
 * smooth remote ships along two splines built from the last two received
 * positions, falling back to plain physics when updates are late.
 *
 * Invariants callers rely on:
 * - A packet is at most OO_MAX_PACKET bytes; a record's data at most 254.
 * - Every signature, ship index, class and count in a received record is
 *   checked before use; a record that fails is skipped by its length byte,
 *   and a length running past the packet ends it.
 * - oo_update_rate is at least 1.
 */
#ifndef NETWORK_MULTI_OBJ_H
#define NETWORK_MULTI_OBJ_H

#include "globalincs/pstypes.h"

struct object;
struct net_player;
struct packet_header_info;

// Record flags of the server's records (the client's imply 0x03).
#define OO_POS_NEW 0x01
#define OO_ORIENT_NEW 0x02
#define OO_HULL_NEW 0x04
#define OO_AFTERBURNER_ON 0x08
#define OO_SUBSYSTEMS_AI_NEW 0x10
#define OO_PRIMARY_BANK 0x20
#define OO_PRIMARY_LINKED 0x40
#define OO_TRIGGER_DOWN 0x80

// Info flags of the client's block.
#define OOC_FIRE_SECONDARY 0x01
#define OOC_TARGET_LOCKED 0x02
#define OOC_SEEKING_LOCK 0x04
#define OOC_LOCK_ON_CENTRE 0x08
#define OOC_TRIGGER_DOWN 0x10
#define OOC_PRIMARY_BANK 0x20
#define OOC_PRIMARY_LINKED 0x40
#define OOC_AFTERBURNER 0x80

#define OO_CLIENT_INFO_SIZE 5
// The largest data of one record, and of one packet.
#define OO_MAX_RECORD_DATA 254
#define OO_MAX_PACKET 482

// Mission start (and every state entry's reset): every ship due at once for
// every player, sequence numbers and checksums cleared, no smoothing data,
// each player's update period restarted.
void multi_oo_reset_timers();
// Mission launch: a client's own-ship update due at once; the server's
// update periods and budget unset.
void multi_oo_reset_sequence();
// A player joining in progress: its update period unset.
void multi_oo_reset_player(net_player *pl);
// Restarts the player's update period (after its ship died or came back).
void multi_oo_restart_period(net_player *pl);

// true when the object's physics step is replaced by the smoothing of the
// received updates this frame: in multiplayer, ships other than the local
// player's (on the server only ships flown by players).
bool multi_oo_interp_wanted(object *obj);
// Moves such an object for a frame of frametime seconds from the received
// updates (plain physics once they are more than an interval late).
void multi_oo_interp_frame(object *obj, float frametime);

// Object-update timing of a mission's network step: a server restarts its
// update periods and budget, a client arms its own-ship update every 85 ms.
void multi_oo_frame();
// Server: the object updates to every player, then each remote player's
// control record applied to its ship.
void multi_oo_send_all();
// Client: 1 once when its own-ship update is armed (and disarms it), else 0.
int multi_oo_client_send_due();
// Client: the update of its own ship (0xE6); nothing while it is dying or
// before the server's entry is known.
void multi_oo_send_own_ship();

// Handler of OBJECT_UPDATE (0xE6) and OBJECT_UPDATE_NEW (0x1B).
void multi_oo_process_update(const ubyte *data, packet_header_info *hinfo);

#endif

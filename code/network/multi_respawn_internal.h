/*
 * Respawning: the module's tables, for its own source and its tests.
 */
#ifndef NETWORK_MULTI_RESPAWN_INTERNAL_H
#define NETWORK_MULTI_RESPAWN_INTERNAL_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "network/multi.h"

#define MAX_RESPAWN_POINTS 12
#define MAX_PRIORITY_POINTS 10
#define RESPAWN_AI_QUEUE_SIZE 12
#define RESPAWN_AI_DELAY_MS 7000  // an AI-flown player slot returns this long after it died
#define RESPAWN_AI_RETRY_MS 1000  // while its wreck is still about
#define RESPAWN_INVUL_MS 5000

struct parse_object;

// A place to return to: a player ship's start (no name) or a ship with a
// respawn priority (its name).
struct respawn_point {
    char ship_name[32];  // a ship name's room
    vec3d pos;
    int team;
};

// A player slot's parse object waiting to be flown again by the AI.
struct ai_respawn_slot {
    parse_object *pobjp;  // null: free
    int stamp;            // timestamp of the respawn, 0 none
};

extern respawn_point Respawn_points[MAX_RESPAWN_POINTS];
extern int Respawn_point_count;
extern int Respawn_point_index;  // where the next search for a team's point starts
extern respawn_point Respawn_priority_ships[MAX_PRIORITY_POINTS];
extern int Respawn_priority_count;
extern ai_respawn_slot Ai_respawn_queue[RESPAWN_AI_QUEUE_SIZE];
// Per net player: when its respawned ship's invulnerability ends (a
// timestamp, 0 none).
extern int Respawn_invul_stamp[MAX_NET_PLAYERS];

struct object;
// Creates the parse object's ship again (with its docked group), of the class
// and weapons its team's loadout slot holds, in its wing, its wingman-status
// slot alive, and counts the respawn. The object number, -1 when none could
// be made.
int multi_respawn_create_ship(parse_object *pobjp);
// Server: puts the ship beside the team's priority ship of the highest
// priority, else at the team's respawn point, then clear of other ships.
void multi_respawn_place_ship(object *objp, int team);
// Respawns the player in the ship of the waiting parse object of that name
// (nothing when there is none): banks (-1 none), link flags (0x01 primaries,
// 0x02 dual fire), energy word (shields, weapons, engines from bit 8 down),
// on a client the server's signature and position (null: none). The server
// places the ship, makes it invulnerable for a while and tells everybody.
void multi_respawn_player(net_player *pl, int primary_bank, int secondary_bank, ubyte link_flags, ushort ets,
                          ushort net_signature, const char *ship_name, const vec3d *pos);
// Server: tells every player that pl respawned, in which ship and where.
void multi_respawn_send_notice(net_player *pl);

#endif

// The in-game join's own records, for the module and its tests only.
#ifndef NETWORK_MULTI_INGAME_INTERNAL_H
#define NETWORK_MULTI_INGAME_INTERNAL_H

#include "globalincs/pstypes.h"
#include "ship/ship.h"

// The server's progress bits of one joiner (net_player.ingame_join_flags).
#define INGAME_JOIN_SENT_SETTINGS 0x1
#define INGAME_JOIN_SENT_LOAD 0x4
#define INGAME_JOIN_SENT_SHIPS 0x8
#define INGAME_JOIN_SENT_POST_DATA 0x40
#define INGAME_JOIN_DONE 0x100
// (0x200: the mission file is being sent, INGAME_JOIN_FLAG_FILE_XFER.)

#define INGAME_SHIP_REQUEST_ASK 1
#define INGAME_SHIP_REQUEST_GRANT 2
#define INGAME_SHIP_REQUEST_DENY 3
#define INGAME_SHIP_REQUEST_TAKEN 4

// A ships packet is closed with "more follow" once it holds this many bytes.
#define SHIPS_INGAME_PACKET_FULL 438
#define SHIPS_INGAME_MORE 2
#define SHIPS_INGAME_LAST 3

#define INGAME_SHIP_UPDATE_MS 1500
#define INGAME_JOIN_DEADLINE_MS 15000
// Ship classes with an icon animation that the screen keeps.
#define INGAME_JOIN_MAX_CLASSES 40

// The selection screen's state.
struct ingame_join_screen {
    // The free ships of the team, rebuilt every frame: at most one row per
    // ship of the mission.
    ushort rows[MAX_SHIPS];
    int row_count;
    int selected;      // row, -1 none
    ushort requested;  // the ship asked for, 0 none
    int deadline;      // timestamp
    bool up;
};

extern ingame_join_screen Ingame_join;
// Set by the first ships packet after the sync screen's init.
extern bool Ingame_ships_started;

// The candidate rows as the screen builds them each frame.
void multi_ingame_rebuild_rows();

#endif

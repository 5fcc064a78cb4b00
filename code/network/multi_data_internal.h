// The per-player data slots' table, for the module and its tests.
#ifndef NETWORK_MULTI_DATA_INTERNAL_H
#define NETWORK_MULTI_DATA_INTERNAL_H

#include "globalincs/pstypes.h"
#include "network/multi.h"
#include "network/multi_data.h"

#define MAX_PLAYER_DATA_SLOTS 40
// Longest image file name a slot holds (characters).
#define PLAYER_DATA_NAME_CHARS 32

// What a slot knows about one net-player index.
#define PLAYER_DATA_UNSENT 0   // not sent yet
#define PLAYER_DATA_SENT 1     // a transfer to it has been started
#define PLAYER_DATA_SOURCE 2   // the image came from it

struct player_data_slot {
    char filename[PLAYER_DATA_NAME_CHARS + 1];  // ends in ".pcx"
    ubyte player_state[MAX_NET_PLAYERS];         // PLAYER_DATA_ value per net-player index
    short owner;                                 // player id of the image's player
    ubyte in_use;
};

extern player_data_slot player_data_slots[MAX_PLAYER_DATA_SLOTS];

#endif

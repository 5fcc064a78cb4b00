// State of the multiplayer core that only the core and its tests read.
#ifndef NETWORK_MULTI_INTERNAL_H
#define NETWORK_MULTI_INTERNAL_H

#include "globalincs/pstypes.h"

// The netgame debug bits the server flips with the console command "netd".
extern ubyte Multi_netgame_debug_bits;

// On (the start): the object updates go out sorted (the console's
// "multi oo_sort" toggles it).
extern int oo_sort_enabled;

#endif

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_observer.h"

#include "globalincs/pstypes.h"

int multi_observer_init_player(int net_player_num, const char *callsign, const net_addr *addr, player *pl)
{
    ENGINE_STUB();
    (void)net_player_num;
    (void)callsign;
    (void)addr;
    (void)pl;
    return 1;
}

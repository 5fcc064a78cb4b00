// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_observer.h"

#include "network/multi.h"
#include "playerman/player.h"

int multi_observer_init_player(int net_player_num, const char *callsign, const net_addr *addr, player *pl)
{
    ENGINE_STUB();
    if (net_player_num < 0 || net_player_num >= MAX_NET_PLAYERS || !pl) {
        return 0;
    }
    // The entry and its record without the observer object.
    net_player *np = &net_players[net_player_num];
    *np = net_player();
    *pl = player();
    multi_net_player_init_from_join(np, addr, 0, pl);
    np->flags |= NPF_OBSERVER;
    SAFE_STRCPY(pl->callsign, callsign ? callsign : "");
    pl->flags |= PLAYER_FLAG_IN_USE;
    pl->objnum = -1;
    pl->squad_bitmap = -1;
    return 1;
}

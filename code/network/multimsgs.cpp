// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multimsgs.h"

void send_netplayer_update(net_player *target)
{
    ENGINE_STUB();
    (void)target;
}

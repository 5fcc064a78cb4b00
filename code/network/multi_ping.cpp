// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_ping.h"

void multi_ping_reset_all()
{
    ENGINE_STUB();
}

void multi_ping_all()
{
    ENGINE_STUB();
}

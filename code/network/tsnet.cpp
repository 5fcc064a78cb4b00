// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/tsnet.h"

void tsnet_init(int protocol, int port)
{
    ENGINE_STUB();
    (void)protocol;
    (void)port;
}

void tsnet_shutdown()
{
    ENGINE_STUB();
}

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

int Tsnet_tcp_available = 0;
int Tsnet_ipx_available = 0;

int tsnet_network_status_code()
{
    ENGINE_STUB();
    return 0;
}

int tsnet_use_protocol(int protocol)
{
    ENGINE_STUB();
    (void)protocol;
    return 0;
}

// The reliable connections of a netgame: accepting them, keeping them alive,
// closing dead ones, and a client's watch over its server's silence.
#include "network/multi.h"

#include "globalincs/pstypes.h"

void multi_check_reliable_connections()
{
    ENGINE_STUB();
}

void multi_accept_reliable_connection()
{
    ENGINE_STUB();
}

void multi_check_server_contact()
{
    ENGINE_STUB();
}

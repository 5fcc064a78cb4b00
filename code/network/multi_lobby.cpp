// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_lobby.h"

void online_lobby_init()
{
    ENGINE_STUB();
}

void online_lobby_frame()
{
    ENGINE_STUB();
}

void online_lobby_close()
{
    ENGINE_STUB();
}

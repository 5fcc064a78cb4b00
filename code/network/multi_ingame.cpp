// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_ingame.h"

void multi_ingame_join_init()
{
    ENGINE_STUB();
}

void multi_ingame_join_do()
{
    ENGINE_STUB();
}

void multi_ingame_join_close()
{
    ENGINE_STUB();
}

void multi_ingame_server_frame()
{
    ENGINE_STUB();
}

void multi_ingame_observer_finish()
{
    ENGINE_STUB();
}

void multi_ingame_sync_init()
{
    ENGINE_STUB();
}

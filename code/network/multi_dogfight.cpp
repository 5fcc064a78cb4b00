// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_dogfight.h"

void dogfight_debrief_init()
{
    ENGINE_STUB();
}

void dogfight_debrief_do_frame()
{
    ENGINE_STUB();
}

void dogfight_debrief_close()
{
    ENGINE_STUB();
}

void dogfight_set_player_iffs()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_respawn.h"

void multi_respawn_request()
{
    ENGINE_STUB();
}

void multi_respawn_request_observer()
{
    ENGINE_STUB();
}

void multi_respawn_ship_died(object *ship_obj)
{
    ENGINE_STUB();
    (void)ship_obj;
}

void multi_respawn_build_points()
{
    ENGINE_STUB();
}

void multi_respawn_player_left(net_player *pl)
{
    ENGINE_STUB();
    (void)pl;
}

void multi_respawn_level_init()
{
    ENGINE_STUB();
}

void multi_respawn_check_invulnerability()
{
    ENGINE_STUB();
}

void multi_respawn_frame()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multiteamselect.h"

void teamselect_init()
{
    ENGINE_STUB();
}

void teamselect_init_data()
{
    ENGINE_STUB();
}

void teamselect_close()
{
    ENGINE_STUB();
}

void teamselect_frame()
{
    ENGINE_STUB();
}

void teamselect_parse_slot_name(const char *ship_name, int *team, int *slot)
{
    ENGINE_STUB();
    (void)ship_name;
    *team = -1;
    *slot = -1;
}

int teamselect_slot_disabled(int slot, int player)
{
    ENGINE_STUB();
    (void)slot;
    (void)player;
    return 0;
}

int teamselect_is_own_unlocked_slot(int slot, int player)
{
    ENGINE_STUB();
    (void)slot;
    (void)player;
    return 0;
}

int teamselect_local_team_locked()
{
    ENGINE_STUB();
    return 0;
}

void teamselect_lock_pressed()
{
    ENGINE_STUB();
}

void teamselect_commit_pressed()
{
    ENGINE_STUB();
}

void teamselect_player_left()
{
    ENGINE_STUB();
}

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

int teamselect_validate_drop(int from_kind, int from_index, int to_kind, int to_index, int ship_class, int requester)
{
    ENGINE_STUB();
    (void)from_kind;
    (void)from_index;
    (void)to_kind;
    (void)to_index;
    (void)ship_class;
    (void)requester;
    return 0;
}

int teamselect_apply_drop(int from_kind, int from_index, int to_kind, int to_index, int ship_class, int requester)
{
    ENGINE_STUB();
    (void)from_kind;
    (void)from_index;
    (void)to_kind;
    (void)to_index;
    (void)ship_class;
    (void)requester;
    return -1;
}

void teamselect_refresh_slots()
{
    ENGINE_STUB();
}

void teamselect_process_change_request(int from_kind, int from_index, int to_kind, int to_index, int ship_class,
                                       int requester)
{
    ENGINE_STUB();
    (void)from_kind;
    (void)from_index;
    (void)to_kind;
    (void)to_index;
    (void)ship_class;
    (void)requester;
}

void teamselect_assign_players_to_ships()
{
    ENGINE_STUB();
}

void multi_build_slot_ships()
{
    ENGINE_STUB();
}

bool teamselect_is_second_team_ship(const char *ship_name)
{
    ENGINE_STUB();
    (void)ship_name;
    return false;
}

void send_team_select_update(int team, int operation, int sound)
{
    ENGINE_STUB();
    (void)team;
    (void)operation;
    (void)sound;
}

int multi_deleted_ship_count()
{
    ENGINE_STUB();
    return 0;
}

int multi_deleted_ship(int index)
{
    ENGINE_STUB();
    (void)index;
    return -1;
}

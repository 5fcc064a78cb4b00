// Joining a netgame on the server: the evaluation of a join request, the
// acceptance into a free slot and the open restricted-join question.

#include "network/multi_join.h"

#include "network/multi.h"

namespace {

multi_restricted_join Restricted_join;

}  // namespace

multi_restricted_join *multi_join_restricted()
{
    return &Restricted_join;
}

void multi_join_restricted_frame()
{
    ENGINE_STUB();
}

int multi_evaluate_join_request(const join_request *jr, const net_addr *addr)
{
    ENGINE_STUB();
    (void)jr;
    (void)addr;
    return JOIN_DENY_JR_STATE;
}

void multi_add_joining_player(const join_request *jr, const net_addr *addr, int team)
{
    ENGINE_STUB();
    (void)jr;
    (void)addr;
    (void)team;
}

int multi_create_net_player(int net_player_num, int pilot_num, const char *callsign, const net_addr *addr,
                            int ship_class, short player_id)
{
    ENGINE_STUB();
    (void)net_player_num;
    (void)pilot_num;
    (void)callsign;
    (void)addr;
    (void)ship_class;
    (void)player_id;
    return 1;
}

void multi_count_team_ship_slots(int *team0, int *team1)
{
    ENGINE_STUB();
    *team0 = 0;
    *team1 = 0;
}

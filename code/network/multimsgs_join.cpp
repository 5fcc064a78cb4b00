// The packets of the join handshake: the request, its acceptance or
// rejection, the newcomer announced to the others, the details of everyone
// already there, and the restricted-join question.

#include "network/multi_join.h"

#include "network/multi.h"
#include "network/multimsgs.h"

#include <cstring>

void join_request_write(const join_request *jr, ubyte out[JOIN_REQUEST_SIZE])
{
    ENGINE_STUB();
    (void)jr;
    std::memset(out, 0, JOIN_REQUEST_SIZE);
}

void join_request_read(join_request *jr, const ubyte in[JOIN_REQUEST_SIZE])
{
    ENGINE_STUB();
    (void)in;
    *jr = join_request();
}

const char *multi_join_reject_text(int code)
{
    ENGINE_STUB();
    (void)code;
    return nullptr;
}

void send_join_request(const net_addr *server, const join_request *jr)
{
    ENGINE_STUB();
    (void)server;
    (void)jr;
}

void send_join_accepted(int net_player_num, int code, int team)
{
    ENGINE_STUB();
    (void)net_player_num;
    (void)code;
    (void)team;
}

void send_new_player(int net_player_num, net_player *to)
{
    ENGINE_STUB();
    (void)net_player_num;
    (void)to;
}

void send_restricted_join_query(const char *text, int sub_code, int code)
{
    ENGINE_STUB();
    (void)text;
    (void)sub_code;
    (void)code;
}

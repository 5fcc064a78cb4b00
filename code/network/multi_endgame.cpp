// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_endgame.h"

int multi_request_quit(int prompt, int reason, int kind, int error)
{
    ENGINE_STUB();
    (void)prompt;
    (void)reason;
    (void)kind;
    (void)error;
    return 0;
}

int multi_quit_pending()
{
    ENGINE_STUB();
    return 0;
}

void multi_handle_endgame_request()
{
    ENGINE_STUB();
}

void multi_quit_state_reset()
{
    ENGINE_STUB();
}

void multi_wait_clients_disconnect()
{
    ENGINE_STUB();
}

int multi_kill_limit_reached()
{
    ENGINE_STUB();
    return 0;
}

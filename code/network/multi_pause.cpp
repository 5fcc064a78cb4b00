// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_pause.h"

#include "network/multi.h"
#include "network/multimsgs.h"

int multi_paused = 0;
net_player *multi_pauser = nullptr;

void multi_pause_init()
{
    ENGINE_STUB();
}

void multi_pause_frame()
{
    ENGINE_STUB();
}

void multi_pause_close(int free_picture)
{
    ENGINE_STUB();
    (void)free_picture;
}

void multi_pause_request(int pause)
{
    // The server decides for itself; a client asks the server.
    if (multi_is_server()) {
        multi_pause_apply(local_net_player, pause);
    } else {
        send_pause_request(pause);
    }
}

void multi_pause_apply(net_player *pl, int pause)
{
    ENGINE_STUB();
    (void)pl;
    (void)pause;
}

void multi_pause_remote_pause()
{
    ENGINE_STUB();
    multi_paused = 1;
}

void multi_pause_remote_unpause()
{
    ENGINE_STUB();
    multi_paused = 0;
}

void multi_pause_reset()
{
    ENGINE_STUB();
    multi_paused = 0;
    multi_pauser = nullptr;
}

int multi_pause_eat_keys()
{
    ENGINE_STUB();
    return 0;
}

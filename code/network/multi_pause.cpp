// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_pause.h"

int multi_paused = 0;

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
    ENGINE_STUB();
    (void)pause;
}

void multi_pause_reset()
{
    ENGINE_STUB();
}

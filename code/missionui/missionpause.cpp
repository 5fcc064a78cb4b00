// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missionpause.h"

void pause_init()
{
    ENGINE_STUB();
}

void pause_do_frame()
{
    ENGINE_STUB();
}

void pause_close()
{
    ENGINE_STUB();
}

int pause_get_paused()
{
    ENGINE_STUB();
    return 0;
}

void pause_set_paused(int mode)
{
    ENGINE_STUB();
    (void)mode;
}

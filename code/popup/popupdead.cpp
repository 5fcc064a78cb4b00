// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "popup/popupdead.h"

int popupdead_is_active()
{
    ENGINE_STUB();
    return 0;
}

void popupdead_close()
{
    ENGINE_STUB();
}

int popupdead_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
    return -1;
}

void popupdead_start()
{
    ENGINE_STUB();
}

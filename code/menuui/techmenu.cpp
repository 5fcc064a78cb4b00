// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/techmenu.h"

intel_data Techroom_intel_entries[MAX_INTEL_ENTRIES];
int Techroom_intel_count = 0;

void techroom_init()
{
    ENGINE_STUB();
}

void techroom_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void techroom_close()
{
    ENGINE_STUB();
}

void techroom_intel_init()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missiondebrief.h"

void debrief_init()
{
    ENGINE_STUB();
}

void debrief_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void debrief_close()
{
    ENGINE_STUB();
}

void debrief_pause_voice()
{
    ENGINE_STUB();
}

void debrief_unpause_voice()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missionbrief.h"

int Brief_voice_paused = 0;
brief_icon *Brief_closeup_icon = nullptr;

brief_icon *brief_get_closeup_icon()
{
    return Brief_closeup_icon;
}

void brief_init()
{
    ENGINE_STUB();
}

void brief_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void brief_pause_voice()
{
    ENGINE_STUB();
}

void brief_unpause_voice()
{
    ENGINE_STUB();
}

void brief_stop_voice()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missioncmdbrief.h"

void cmd_brief_init(int team)
{
    ENGINE_STUB();
    (void)team;
}

void cmd_brief_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void cmd_brief_close()
{
    ENGINE_STUB();
}

void cmd_brief_enter_stage()
{
    ENGINE_STUB();
}

void cmd_brief_stop_stage()
{
    ENGINE_STUB();
}

void cmd_brief_pause()
{
    ENGINE_STUB();
}

void cmd_brief_unpause()
{
    ENGINE_STUB();
}

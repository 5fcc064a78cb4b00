// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missionloopbrief.h"

void loop_brief_init()
{
    ENGINE_STUB();
}

void loop_brief_do_frame()
{
    ENGINE_STUB();
}

void loop_brief_close()
{
    ENGINE_STUB();
}

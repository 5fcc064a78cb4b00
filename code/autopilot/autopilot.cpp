// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "autopilot/autopilot.h"

void autopilot_frame()
{
    ENGINE_STUB();
}

void nav_level_init()
{
    ENGINE_STUB();
}

int Nav_current = -1;
bool Autopilot_engaged = false;

bool nav_select_next()
{
    ENGINE_STUB();
    return false;
}

bool autopilot_can_start()
{
    ENGINE_STUB();
    return false;
}

void autopilot_start()
{
    ENGINE_STUB();
    Autopilot_engaged = true;
}

void autopilot_end()
{
    ENGINE_STUB();
    Autopilot_engaged = false;
}

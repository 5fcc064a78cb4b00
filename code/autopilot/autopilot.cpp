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

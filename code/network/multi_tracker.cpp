// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_tracker.h"

void multi_tracker_login_sequence()
{
    ENGINE_STUB();
}

int multi_mission_validity(const char *filename)
{
    ENGINE_STUB();
    (void)filename;
    return 1;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionlog.h"

void mission_log_init()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionmessage.h"

void message_personas_free()
{
    ENGINE_STUB();
}

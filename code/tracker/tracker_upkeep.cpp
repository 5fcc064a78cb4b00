// Placeholders until this module is built: each keeps the contract in its
// header with the simplest honest body.

#include "network/multi_tracker.h"

void multi_tracker_frame()
{
    ENGINE_STUB();
}

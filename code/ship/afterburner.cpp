// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/afterburner.h"

void afterburner_reset_level()
{
    ENGINE_STUB();
}

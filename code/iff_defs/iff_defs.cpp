// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "iff_defs/iff_defs.h"

void iff_init()
{
    ENGINE_STUB();
}

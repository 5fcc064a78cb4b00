// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/snazzyui.h"

void snazzy_flush()
{
    ENGINE_STUB();
}

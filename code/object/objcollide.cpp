// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "object/objcollide.h"

void obj_pairs_free()
{
    ENGINE_STUB();
}

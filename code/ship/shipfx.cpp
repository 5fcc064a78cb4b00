// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/shipfx.h"

void shipfx_start_warp_out(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

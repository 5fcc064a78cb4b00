// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_obj.h"

void multi_oo_reset_timers()
{
    ENGINE_STUB();
}

void multi_oo_reset_sequence()
{
    ENGINE_STUB();
}

bool multi_oo_interp_wanted(object *obj)
{
    ENGINE_STUB();
    (void)obj;
    return false;
}

void multi_oo_interp_frame(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

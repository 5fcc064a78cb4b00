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

void multi_oo_frame()
{
    ENGINE_STUB();
}

void multi_oo_send_all()
{
    ENGINE_STUB();
}

int multi_oo_client_send_due()
{
    ENGINE_STUB();
    return 0;
}

void multi_oo_send_own_ship()
{
    ENGINE_STUB();
}

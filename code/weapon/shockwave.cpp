// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/shockwave.h"

void shockwave_delete(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

void shockwave_render(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

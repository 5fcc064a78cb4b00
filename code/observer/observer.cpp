// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "observer/observer.h"

void observer_delete(object *obj)
{
    ENGINE_STUB();
    (void)obj;
}

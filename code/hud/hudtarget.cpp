// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudtarget.h"

#include "object/object.h"
#include "ship/ship.h"

int hud_target_hidden_from_sensors(const object *objp)
{
    ENGINE_STUB();
    const ship *shipp = ship_of_object(objp);
    return shipp && (shipp->flags & SHIP_HIDDEN_FROM_SENSORS) ? 1 : 0;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/shipcontrails.h"

#include "ship/ship.h"

void contrail_ship_init(ship *shipp)
{
    ENGINE_STUB();
    if (!shipp) {
        return;
    }
    for (int i = 0; i < MAX_SHIP_TRAIL_HANDLES; i++) {
        shipp->trail_handles[i] = nullptr;
    }
    for (int i = 0; i < MAX_SHIP_AB_TRAILS; i++) {
        shipp->ab_trail_handles[i] = nullptr;
    }
}

void contrail_ship_delete(ship *shipp)
{
    ENGINE_STUB();
    contrail_ship_init(shipp);
}

void contrail_ship_process(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

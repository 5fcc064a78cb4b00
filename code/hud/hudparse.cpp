// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudparse.h"

void hud_layout_select(int ship_class)
{
    ENGINE_STUB();
    (void)ship_class;
}

void hud_gauges_init()
{
    ENGINE_STUB();
}

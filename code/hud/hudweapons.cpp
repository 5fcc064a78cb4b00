// Placeholders until the weapon gauges are built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudweapons.h"

void hud_start_weapon_flash(int line)
{
    ENGINE_STUB();
    (void)line;
}

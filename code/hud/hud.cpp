// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hud.h"

color Hud_bright_green;

void hud_subspace_notify_abort()
{
    ENGINE_STUB();
}

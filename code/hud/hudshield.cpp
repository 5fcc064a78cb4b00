// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudshield.h"

void hud_shield_quadrant_hit(object *obj, int quadrant)
{
    ENGINE_STUB();
    (void)obj;
    (void)quadrant;
}

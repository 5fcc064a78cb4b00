// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudescort.h"

void hud_escort_rebuild(int show)
{
    ENGINE_STUB();
    (void)show;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudtargetbox.h"

void hud_targetbox_toggle_wireframe()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "io/mouse.h"

int mouse_hidden = 0;

void mouse_init()
{
    ENGINE_STUB();
}

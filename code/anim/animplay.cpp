// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "anim/animplay.h"

void anim_init()
{
    ENGINE_STUB();
}

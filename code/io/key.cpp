// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "io/key.h"

void key_init()
{
    ENGINE_STUB();
}

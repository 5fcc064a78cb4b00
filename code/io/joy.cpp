// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "io/joy.h"

void joy_ff_flyby(int strength)
{
    ENGINE_STUB();
    (void)strength;
}

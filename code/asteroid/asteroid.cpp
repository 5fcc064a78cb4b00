// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "asteroid/asteroid.h"

int Asteroids_enabled = 1;

void asteroid_init()
{
    ENGINE_STUB();
}

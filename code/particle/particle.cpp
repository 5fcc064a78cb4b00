// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "particle/particle.h"

void particle_close()
{
    ENGINE_STUB();
}

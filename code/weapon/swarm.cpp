// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/swarm.h"

void turret_swarm_prune()
{
    ENGINE_STUB();
}

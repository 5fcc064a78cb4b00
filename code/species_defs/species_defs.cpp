// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "species_defs/species_defs.h"

std::vector<species_info> Species;

void species_init()
{
    ENGINE_STUB();
}

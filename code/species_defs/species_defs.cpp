// Placeholders until this module is built: the species list starts empty.

#include "species_defs/species_defs.h"

std::vector<species_info> Species;

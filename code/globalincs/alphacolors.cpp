// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "globalincs/alphacolors.h"

void alpha_colors_init()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "radar/radarsetup.h"

void radar_setup(int style)
{
    ENGINE_STUB();
    (void)style;
}

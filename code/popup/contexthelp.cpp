// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "popup/contexthelp.h"

void help_overlay_init()
{
    ENGINE_STUB();
}

void launch_context_help()
{
    ENGINE_STUB();
}

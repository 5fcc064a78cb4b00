// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/missionscreencommon.h"

stored_loadout Stored_loadout;

void common_select_close()
{
    ENGINE_STUB();
}

void common_apply_stored_loadout()
{
    ENGINE_STUB();
}

void common_set_interface_palette(const char *name)
{
    ENGINE_STUB();
    (void)name;
}

void common_free_interface_palette()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionloaddialog.h"

void mission_load_dialog_init()
{
    ENGINE_STUB();
}

void mission_load_dialog_do_frame()
{
    ENGINE_STUB();
}

void mission_load_dialog_close()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/trainingmenu.h"

void training_menu_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void training_menu_close()
{
    ENGINE_STUB();
}

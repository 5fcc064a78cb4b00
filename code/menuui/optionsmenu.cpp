// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/optionsmenu.h"

void options_menu_init()
{
    ENGINE_STUB();
}

void options_menu_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void options_menu_close()
{
    ENGINE_STUB();
}

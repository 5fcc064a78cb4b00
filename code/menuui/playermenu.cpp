// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/playermenu.h"

void player_select_init()
{
    ENGINE_STUB();
}

void player_select_do_frame()
{
    ENGINE_STUB();
}

void player_select_close()
{
    ENGINE_STUB();
}

int player_select_last_pilot()
{
    ENGINE_STUB();
    return 0;
}

void player_tips_init()
{
    ENGINE_STUB();
}

void player_tips_close()
{
    ENGINE_STUB();
}

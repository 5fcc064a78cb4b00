// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudsquadmsg.h"

void squadmsg_init_texts()
{
    ENGINE_STUB();
}

void squadmsg_toggle()
{
    ENGINE_STUB();
}

void squadmsg_shortcut(int order)
{
    ENGINE_STUB();
    (void)order;
}

int squadmsg_shortcut_key(int key)
{
    ENGINE_STUB();
    (void)key;
    return 0;
}

void squadmsg_rearm_key()
{
    ENGINE_STUB();
}

int squadmsg_order_hotkey_set(int n)
{
    ENGINE_STUB();
    (void)n;
    return 0;
}

void squadmsg_mission_init()
{
    ENGINE_STUB();
}

int squadmsg_frame()
{
    ENGINE_STUB();
    return 0;
}

void squadmsg_page_in()
{
    ENGINE_STUB();
}

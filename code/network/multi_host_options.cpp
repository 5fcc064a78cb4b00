// The host options screen: the netgame's rules.

#include "network/multiui.h"

void multi_host_options_init()
{
    ENGINE_STUB();
}

void multi_host_options_do()
{
    ENGINE_STUB();
}

void multi_host_options_close()
{
    ENGINE_STUB();
}

int multi_host_options_background()
{
    ENGINE_STUB();
    return -1;
}

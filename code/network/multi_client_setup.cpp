// The client setup screen: a joined client's waiting room.

#include "network/multiui.h"
#include "network/multi_data.h"

void multi_join_wait_init()
{
    ENGINE_STUB();
    // Joined: the server takes our images and passes them on.
    player_data_offer_own_images();
}

void multi_join_wait_do()
{
    ENGINE_STUB();
}

void multi_join_wait_close()
{
    ENGINE_STUB();
}

int multi_client_setup_background()
{
    ENGINE_STUB();
    return -1;
}

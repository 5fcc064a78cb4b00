// The pilot information popup: another pilot's statistics and images.

#include "network/multiui.h"

void pilot_info_popup_frame(int net_player_index)
{
    ENGINE_STUB();
    (void)net_player_index;
}

int pilot_info_popup_active()
{
    ENGINE_STUB();
    return 0;
}

void pilot_info_popup_close()
{
    ENGINE_STUB();
}

void pilot_info_popup_player_removed(const net_player *pl)
{
    ENGINE_STUB();
    (void)pl;
}

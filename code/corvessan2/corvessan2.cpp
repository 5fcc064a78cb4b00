#include "corvessan2/corvessan2.h"

#include "globalincs/pstypes.h"

int game_mode = 0;

void game_pause_on_focus_loss()
{
    ENGINE_STUB();
}

void game_unpause_on_focus_gain()
{
    ENGINE_STUB();
}

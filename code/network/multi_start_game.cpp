// The start game screen: the host names the game and says who may join.

#include "network/multiui.h"

void multi_start_game_init()
{
    ENGINE_STUB();
}

void multi_start_game_do()
{
    ENGINE_STUB();
}

void multi_start_game_close()
{
    ENGINE_STUB();
}

int multi_start_game_background()
{
    ENGINE_STUB();
    return -1;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "playerman/player.h"

player Players[MAX_PLAYERS];
player *Player = nullptr;

void player_init()
{
    ENGINE_STUB();
    Player = &Players[0];
}

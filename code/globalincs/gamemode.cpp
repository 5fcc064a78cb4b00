// The game-mode word.

#include "globalincs/gamemode.h"

int game_mode = 0;

#include "playerman/player.h"

int cheats_enabled = 0;

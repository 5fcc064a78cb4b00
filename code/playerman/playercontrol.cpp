#include "playerman/playercontrol.h"

int cheats_enabled = 0;

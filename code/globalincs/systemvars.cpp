#include "globalincs/systemvars.h"

namespace {
unsigned int Rand_count = 0;
}

int rand_counted()
{
    Rand_count++;
    return rand();
}

// ENGINE_STUB: the presets and detail_level_set of the system-variables module.
detail_levels Detail = {3, 3, 3, 4, 4, 3, 4, 4, 4, 1, 1, 1};

void game_busy_tick(const char *text)
{
    ENGINE_STUB();
    (void)text;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "stats/medals.h"

void medal_screen_init(player *pl, int modal)
{
    ENGINE_STUB();
    (void)pl;
    (void)modal;
}

int medal_screen_do_frame()
{
    ENGINE_STUB();
    return 0;
}

void medal_screen_close()
{
    ENGINE_STUB();
}

void medals_parse_table()
{
    ENGINE_STUB();
}

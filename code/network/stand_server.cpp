// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/stand_server.h"

#include "network/multi.h"

void standalone_main_init()
{
    ENGINE_STUB();
    // A standalone server's netgame starts from a clean multiplayer state.
    multi_level_init();
}

void standalone_main_do()
{
    ENGINE_STUB();
}

void standalone_main_close()
{
    ENGINE_STUB();
}

void standalone_wait_init()
{
    ENGINE_STUB();
}

void standalone_wait_do()
{
}

void standalone_wait_close()
{
    ENGINE_STUB();
}

void standalone_postgame_init()
{
    ENGINE_STUB();
}

void standalone_postgame_do()
{
    ENGINE_STUB();
}

void standalone_postgame_close()
{
}

void standalone_show_mission_time(float seconds)
{
    ENGINE_STUB();
    (void)seconds;
}

void standalone_show_framerate(float fps)
{
    ENGINE_STUB();
    (void)fps;
}

void standalone_reset()
{
    ENGINE_STUB();
}

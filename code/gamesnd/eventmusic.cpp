// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "gamesnd/eventmusic.h"

void event_music_do_frame()
{
    ENGINE_STUB();
}

void event_music_level_start()
{
    ENGINE_STUB();
}

void event_music_player_death()
{
    ENGINE_STUB();
}

void event_music_init()
{
    ENGINE_STUB();
}

void event_music_close()
{
    ENGINE_STUB();
}

void event_music_level_close()
{
    ENGINE_STUB();
}

void event_music_level_init(int soundtrack)
{
    ENGINE_STUB();
    (void)soundtrack;
}

void event_music_player_respawn()
{
    ENGINE_STUB();
}

void event_music_player_respawn_as_observer()
{
    ENGINE_STUB();
}

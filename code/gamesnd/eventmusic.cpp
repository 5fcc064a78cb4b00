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

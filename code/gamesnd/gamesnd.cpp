// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "gamesnd/gamesnd.h"

namespace {
game_sound_entry Snds_storage[MIN_GAME_SOUNDS];
}

game_sound_entry *Snds = Snds_storage;
int Num_game_sounds = MIN_GAME_SOUNDS;

void gamesnd_parse_soundstbl()
{
    ENGINE_STUB();
}

void gamesnd_close()
{
    ENGINE_STUB();
}

void gamesnd_preload_gameplay_sounds()
{
    ENGINE_STUB();
}

void gamesnd_preload_common_sounds()
{
    ENGINE_STUB();
}

void gamesnd_unload_gameplay_sounds()
{
    ENGINE_STUB();
}

void gamesnd_unload_interface_sounds()
{
    ENGINE_STUB();
}

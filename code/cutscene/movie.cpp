// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "cutscene/movie.h"

bool movie_play(const char *name)
{
    ENGINE_STUB();
    (void)name;
    return false;
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/trails.h"

void trail_free_all()
{
    ENGINE_STUB();
}

void trail_move_all(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void trail_render_all()
{
    ENGINE_STUB();
}

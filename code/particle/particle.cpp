// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "particle/particle.h"

void particle_close()
{
    ENGINE_STUB();
}

void particle_init()
{
    ENGINE_STUB();
}

void particle_move_all(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void particle_page_in()
{
    ENGINE_STUB();
}

void particle_render_all()
{
    ENGINE_STUB();
}

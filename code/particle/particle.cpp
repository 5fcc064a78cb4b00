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

void particle_emit(const particle_emitter_info *pe, int type, int bitmap, float range)
{
    ENGINE_STUB();
    (void)pe;
    (void)type;
    (void)bitmap;
    (void)range;
}

void particle_create_from_info(const particle_spawn_info *info)
{
    ENGINE_STUB();
    (void)info;
}

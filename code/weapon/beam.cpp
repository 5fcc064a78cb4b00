// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/beam.h"

void beam_update_positions()
{
    ENGINE_STUB();
}

void beam_process_all()
{
    ENGINE_STUB();
}

void beam_init()
{
    ENGINE_STUB();
}

void beam_level_init()
{
    ENGINE_STUB();
}

void beam_level_end()
{
    ENGINE_STUB();
}

void beam_render_all()
{
    ENGINE_STUB();
}

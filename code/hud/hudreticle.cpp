// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudreticle.h"

void hud_reticle_init()
{
    ENGINE_STUB();
}

void hud_reticle_update(player *pl)
{
    ENGINE_STUB();
    (void)pl;
}

void hud_reticle_draw()
{
    ENGINE_STUB();
}

void hud_reticle_3d_step()
{
    ENGINE_STUB();
}

void hud_reticle_page_in()
{
    ENGINE_STUB();
}

// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudwingmanstatus.h"

void hud_wingman_status_flash_slot(int wing, int slot)
{
    ENGINE_STUB();
    (void)wing;
    (void)slot;
}

void hud_wingman_status_init()
{
    ENGINE_STUB();
}

void hud_wingman_status_update()
{
    ENGINE_STUB();
}

void hud_wingman_status_page_in()
{
    ENGINE_STUB();
}

void hud_wingman_status_draw()
{
    ENGINE_STUB();
}

void hud_wingman_status_set_dead(int wing, int slot)
{
    ENGINE_STUB();
    (void)wing;
    (void)slot;
}

void hud_wingman_status_set_departed(int wing, int slot)
{
    ENGINE_STUB();
    (void)wing;
    (void)slot;
}

void hud_wingman_status_clear_slot(int wing, int slot)
{
    ENGINE_STUB();
    (void)wing;
    (void)slot;
}

void hud_wingman_assign_ship(int shipnum)
{
    ENGINE_STUB();
    (void)shipnum;
}

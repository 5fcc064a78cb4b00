// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudescort.h"

void hud_escort_rebuild(int show)
{
    ENGINE_STUB();
    (void)show;
}

void hud_escort_clear()
{
    ENGINE_STUB();
}

void hud_escort_add_ship(object *objp, int quiet)
{
    ENGINE_STUB();
    (void)objp;
    (void)quiet;
}

void hud_escort_add_or_remove(int objnum, int quiet)
{
    ENGINE_STUB();
    (void)objnum;
    (void)quiet;
}

void hud_escort_target_next_entry()
{
    ENGINE_STUB();
}

void hud_escort_load_frames()
{
    ENGINE_STUB();
}

void hud_escort_frame()
{
    ENGINE_STUB();
}

void hud_escort_render()
{
    ENGINE_STUB();
}

void hud_escort_page_in()
{
    ENGINE_STUB();
}

int hud_escort_num_ships()
{
    ENGINE_STUB();
    return 0;
}

int hud_escort_ship_objnum(int index)
{
    ENGINE_STUB();
    (void)index;
    return -1;
}
